// The name a file's backup takes beside it when an index is rewritten.
#pragma once

#include <string>
#include <string_view>

// The bare name up to and including its first "." then "bak", in the same
// folder (web.idx gives web.bak, a.b.idx gives a.bak); ".bak" is added to a
// bare name without a dot.
std::string backupName(std::string_view path);
