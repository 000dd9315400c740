/*
 * Removes tracking parameters from the query of a Web address: tidyAddress walks the query piece
 * by piece, asks isTracking about each by its name, and copies the address before the "?" and from
 * the "#" on as it stands.
 */
#include "formats/tidy.h"

#include <algorithm>
#include <array>

#include "core/match.h"

namespace formats {

namespace {

bool isTracking(std::string_view parameter) {
  // Names are compared as foldText gives them, so a name added to NAMES must be in that form, and
  // the array size raised with it.
  const std::string name = foldText(parameter.substr(0, parameter.find('=')));
  static constexpr std::array<std::string_view, 22> NAMES = {
      "fbclid", "gclid",  "gclsrc",  "dclid",       "gbraid",     "wbraid", "msclkid",   "mc_cid",
      "mc_eid", "igshid", "igsh",    "yclid",       "twclid",     "ttclid", "li_fat_id", "mkt_tok",
      "_hsenc", "_hsmi",  "vero_id", "oly_anon_id", "oly_enc_id", "__s"};
  return name.rfind("utm_", 0) == 0 || std::find(NAMES.begin(), NAMES.end(), name) != NAMES.end();
}

}  // namespace

std::string tidyAddress(std::string_view address) {
  const std::size_t query = address.find('?');
  std::size_t end = address.find('#');
  if (end == std::string_view::npos) end = address.size();
  // A "?" after the "#" belongs to the fragment and starts no query.
  if (query == std::string_view::npos || query > end) return std::string(address);
  // The parameters between '&' or ';' separators: only the tracking ones go,
  // the others stay exactly as written, each after the separator before it.
  std::string kept;
  bool removed = false, first = true;
  std::size_t at = query + 1;
  char separator = 0;
  for (;;) {
    std::size_t next = address.find_first_of("&;", at);
    if (next == std::string_view::npos || next > end) next = end;
    const std::string_view parameter = address.substr(at, next - at);
    if (!parameter.empty() && isTracking(parameter)) {
      removed = true;
    } else {
      // The flag decides, not kept.empty(), as the first parameter may itself be empty:
      // "?&a=1&gclid=2" gives "?&a=1". In "?a=1&gclid=2;b=3" the ";" stays with b, giving
      // "?a=1;b=3".
      if (!first) kept += separator;
      kept += parameter;
      first = false;
    }
    if (next == end) break;
    separator = address[next];
    at = next + 1;
  }
  if (!removed) return std::string(address);
  std::string out(address.substr(0, query));
  // When nothing is kept, the "?" goes too.
  if (!kept.empty()) out += "?" + kept;
  out += address.substr(end);
  return out;
}

}  // namespace formats
