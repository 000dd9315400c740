// The names of files as the user sees them: bare of their folder and
// upper-cased by the program's byte rule.
#pragma once

#include <string>
#include <string_view>

#include "core/paths.h"

// Upper-casing for names shown to the user: upperByte (core/match.h) on
// code points below 256; UTF-8 in, UTF-8 out.
std::string upperShown(std::string_view utf8);
// The file name as the user sees it: bare and upper-cased.
std::string shownFileName(std::string_view path);
// A name's bytes as text to show: the bytes themselves when they are UTF-8,
// otherwise read as Windows-1252, so no byte is shown as a question mark.
std::string readableName(std::string_view bytes);
