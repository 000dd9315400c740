// The dead-link check: every http or https address asked of its server at
// once up to a number of jobs, through libcurl's multi interface on one
// thread: HEAD first, GET when HEAD is refused, redirects followed to a limit.
#pragma once

#include <string>
#include <vector>

#include "core/index_store.h"

namespace cli {

struct CheckOptions {
  int jobs = 64;
  double timeoutSeconds = 10;
  int maxRedirects = 10;
};

struct LinkResult {
  std::int32_t number = 0;  // item number
  std::string address;
  long status = 0;       // the first answer's status (the redirect's for a moved link), 0 none
  long finalStatus = 0;  // the last answer's status
  std::string finalAddress;
  std::string error;  // a transfer failure (timeout, refused connection, ...), empty otherwise
  bool dead = false;
  bool moved = false;
};

// Whether the address is one the check asks about.
bool isWebAddress(std::string_view address);

// Checks entries that are not deleted and hold an http or https address, and
// returns one result per address checked, in item order.
std::vector<LinkResult> checkLinks(const std::vector<IndexEntry>& entries,
                                   const CheckOptions& options);

}  // namespace cli
