// The tracking parameters that mailing, advertising and social sites add to
// the addresses they hand out, which say nothing about the page itself.
#pragma once

#include <string>
#include <string_view>

namespace formats {

// The address without its query's tracking parameters (utm_*, fbclid,
// gclid, mc_cid, mc_eid, igshid and the like), and without the '?' when no
// other parameter is left. Anything else, the fragment included, is kept.
std::string tidyAddress(std::string_view address);

}  // namespace formats
