/*
 * Asks the server of each undeleted http or https entry whether its link still answers, and judges
 * the link dead, moved or neither. checkLinks queues the links, runs them through a fixed set of
 * reused slots on one libcurl multi handle and returns the results in item order. setUp prepares a
 * slot, the header and body callbacks fill it in while curl works, and finish gives the verdict. A
 * refused HEAD goes through the same slot once more as a GET.
 */
#include "cli/check.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <memory>

#include "cli/exit_codes.h"
#include "core/match.h"
#include "core/symbol_table.h"
#include "core/version.h"
#include "formats/fields.h"

namespace cli {

namespace {

// libcurl is loaded when a check starts, not at every start of the program:
// it brings some thirty TLS, Kerberos and LDAP libraries whose loading costs
// more than all the work of find, list or verify on a full index.
struct Curl {
  // decltype only names the functions, so the program gets no link-time reference to libcurl.
  // Calls through these pointers bypass the header's type-checking macros, and the setopt
  // functions are variadic, so a number must be passed as a long (1L, not 1).
  decltype(&::curl_global_init) global_init;
  decltype(&::curl_global_cleanup) global_cleanup;
  decltype(&::curl_easy_init) easy_init;
  decltype(&::curl_easy_reset) easy_reset;
  decltype(&::curl_easy_setopt) easy_setopt;
  decltype(&::curl_easy_getinfo) easy_getinfo;
  decltype(&::curl_easy_cleanup) easy_cleanup;
  decltype(&::curl_easy_strerror) easy_strerror;
  decltype(&::curl_multi_init) multi_init;
  decltype(&::curl_multi_setopt) multi_setopt;
  decltype(&::curl_multi_add_handle) multi_add_handle;
  decltype(&::curl_multi_remove_handle) multi_remove_handle;
  decltype(&::curl_multi_perform) multi_perform;
  decltype(&::curl_multi_info_read) multi_info_read;
  decltype(&::curl_multi_poll) multi_poll;
  decltype(&::curl_multi_cleanup) multi_cleanup;
};

// Loads on the first call and returns the same table afterwards. If loading throws, the static
// stays uninitialised and a later call tries again.
const Curl& curl() {
  static const Curl loaded = [] {
    Curl c{};
    SymbolTable table({"libcurl.so.4", "libcurl-gnutls.so.4"});
    table.bind(c.global_init, "curl_global_init");
    table.bind(c.global_cleanup, "curl_global_cleanup");
    table.bind(c.easy_init, "curl_easy_init");
    table.bind(c.easy_reset, "curl_easy_reset");
    table.bind(c.easy_setopt, "curl_easy_setopt");
    table.bind(c.easy_getinfo, "curl_easy_getinfo");
    table.bind(c.easy_cleanup, "curl_easy_cleanup");
    table.bind(c.easy_strerror, "curl_easy_strerror");
    table.bind(c.multi_init, "curl_multi_init");
    table.bind(c.multi_setopt, "curl_multi_setopt");
    table.bind(c.multi_add_handle, "curl_multi_add_handle");
    table.bind(c.multi_remove_handle, "curl_multi_remove_handle");
    table.bind(c.multi_perform, "curl_multi_perform");
    table.bind(c.multi_info_read, "curl_multi_info_read");
    table.bind(c.multi_poll, "curl_multi_poll");
    table.bind(c.multi_cleanup, "curl_multi_cleanup");
    if (const Status whole = table.status(); !whole) {
      throw Failure{EXIT_ERROR, "cannot check links without libcurl: " + whole.error().what};
    }
    return c;
  }();
  return loaded;
}

// One link on its way through the check. curl holds a pointer to it for the callbacks, so it must
// not move in memory while its handle is running.
struct Transfer {
  LinkResult result;
  bool head = true;
  bool firstStatusSeen = false;
  bool gotStatus = false;  // a GET's body is not wanted once its status is known
  // Belongs to the slot, not to the link: null while the link waits.
  CURL* easy = nullptr;
};

// Runs for each header line of each answer, redirects included, and keeps only the first status:
// "HTTP/1.1 301 Moved" gives 301. The data has no ending null, hence the copy for strtol.
size_t onHeader(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const std::string_view line(data, size * count);
  if (line.rfind("HTTP/", 0) == 0 && !t->firstStatusSeen) {
    const std::size_t space = line.find(' ');
    if (space != std::string_view::npos) {
      t->result.status = std::strtol(std::string(line.substr(space + 1, 3)).c_str(), nullptr, 10);
      t->firstStatusSeen = true;
    }
  }
  return size * count;
}

// Returning 0 for a non-empty block makes curl end the transfer with CURLE_WRITE_ERROR; gotStatus
// lets finish tell this wanted stop from a real failure. Bodies of other answers are read and
// dropped.
size_t onBody(char*, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  long code = 0;
  curl().easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &code);
  if (code >= 200 && code < 300) {
    t->gotStatus = true;
    return 0;  // the status is all the check wants: stop the body
  }
  return size * count;
}

// Needs easy, head and the address set beforehand. The reset clears the previous options but keeps
// the handle's open connections, and the status starts from 0 again, so after a retry it is the
// GET's.
void setUp(Transfer& t, const CheckOptions& options) {
  CURL* e = t.easy;
  curl().easy_reset(e);
  curl().easy_setopt(e, CURLOPT_URL, t.result.address.c_str());
  curl().easy_setopt(e, CURLOPT_PRIVATE, &t);
  curl().easy_setopt(e, CURLOPT_NOBODY, t.head ? 1L : 0L);
  curl().easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
  curl().easy_setopt(e, CURLOPT_MAXREDIRS, static_cast<long>(options.maxRedirects));
  curl().easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  curl().easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl().easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(options.timeoutSeconds * 1000));
  curl().easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  static const std::string agent = std::string("linkdex-cli/") + LINKDEX_VERSION;
  curl().easy_setopt(e, CURLOPT_USERAGENT, agent.c_str());
  curl().easy_setopt(e, CURLOPT_HEADERFUNCTION, onHeader);
  curl().easy_setopt(e, CURLOPT_HEADERDATA, &t);
  curl().easy_setopt(e, CURLOPT_WRITEFUNCTION, onBody);
  curl().easy_setopt(e, CURLOPT_WRITEDATA, &t);
  t.firstStatusSeen = false;
  t.gotStatus = false;
  t.result.status = 0;
}

// HEAD is refused by an error status or by a server that drops the request.
bool retryWithGet(CURLcode code, long status) {
  // A 404 or 405 to HEAD is asked again too, since a server may still answer GET properly. A
  // timeout is not retried.
  if (code == CURLE_OK) return status >= 400;
  return code == CURLE_GOT_NOTHING || code == CURLE_RECV_ERROR || code == CURLE_PARTIAL_FILE ||
         code == CURLE_WEIRD_SERVER_REPLY;
}

// A transfer error decides first, then the last status, then redirects: 301 followed by 200 is
// moved, 301 followed by 404 is dead and not moved.
void finish(Transfer& t, CURLcode code) {
  LinkResult& r = t.result;
  long final = 0;
  curl().easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &final);
  r.finalStatus = final;
  char* effective = nullptr;
  curl().easy_getinfo(t.easy, CURLINFO_EFFECTIVE_URL, &effective);
  r.finalAddress = effective != nullptr ? effective : r.address;
  long redirects = 0;
  curl().easy_getinfo(t.easy, CURLINFO_REDIRECT_COUNT, &redirects);
  if (code == CURLE_WRITE_ERROR && t.gotStatus) code = CURLE_OK;
  if (code != CURLE_OK) {
    r.error = code == CURLE_OPERATION_TIMEDOUT ? "timeout" : curl().easy_strerror(code);
    r.dead = true;
  } else if (final >= 400 || final < 200) {
    r.dead = true;
  } else if (redirects > 0) {
    r.moved = true;
  }
}

}  // namespace

bool isWebAddress(std::string_view address) {
  const std::string folded = foldText(address.substr(0, 8));
  return folded.rfind("http://", 0) == 0 || folded.rfind("https://", 0) == 0;
}

std::vector<LinkResult> checkLinks(const std::vector<IndexEntry>& entries,
                                   const CheckOptions& options) {
  curl().global_init(CURL_GLOBAL_DEFAULT);
  std::deque<Transfer> waiting;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (isDeleted(entries[i])) continue;
    const std::string address = formats::outsideText(entryAddress(entries[i]));
    if (!isWebAddress(address)) continue;
    Transfer t;
    // Counts skipped entries as well, so the number is the item's place in the index.
    t.result.number = static_cast<std::int32_t>(i + 1);
    t.result.address = address;
    waiting.push_back(std::move(t));
  }
  std::vector<LinkResult> results;
  results.reserve(waiting.size());
  CURLM* multi = curl().multi_init();
  curl().multi_setopt(multi, CURLMOPT_MAX_TOTAL_CONNECTIONS, static_cast<long>(options.jobs));
  // Transfers in flight live in slots that are reused, one easy handle each.
  const auto jobs = static_cast<std::size_t>(std::max(options.jobs, 1));
  std::vector<std::unique_ptr<Transfer>> slots;
  std::vector<Transfer*> idle;
  // This count, not curl's stillRunning, ends the loop, because it includes handles added since
  // the last multi_perform.
  std::size_t running = 0;
  auto start = [&](Transfer* slot) {
    curl().multi_add_handle(multi, slot->easy);
    ++running;
  };
  auto next = [&](Transfer* slot) {
    if (waiting.empty()) {
      idle.push_back(slot);
      return;
    }
    // The assignment overwrites the whole slot, and a waiting link's easy is null, so the slot's
    // handle is saved and put back.
    CURL* easy = slot->easy;
    *slot = std::move(waiting.front());
    waiting.pop_front();
    slot->easy = easy;
    setUp(*slot, options);
    start(slot);
  };
  // Three links with 64 jobs make three slots. Each is allocated on its own, as the vector may
  // grow while curl holds pointers to earlier slots.
  for (std::size_t i = 0; i < jobs && !waiting.empty(); ++i) {
    slots.push_back(std::make_unique<Transfer>());
    slots.back()->easy = curl().easy_init();
    next(slots.back().get());
  }
  while (running > 0) {
    int stillRunning = 0;
    curl().multi_perform(multi, &stillRunning);
    int queued = 0;
    while (CURLMsg* msg = curl().multi_info_read(multi, &queued)) {
      if (msg->msg != CURLMSG_DONE) continue;
      Transfer* t = nullptr;
      curl().easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &t);
      // Copied before multi_remove_handle, after which msg must not be read.
      const CURLcode code = msg->data.result;
      curl().multi_remove_handle(multi, t->easy);
      --running;
      long status = 0;
      curl().easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &status);
      if (t->head && retryWithGet(code, status)) {
        t->head = false;
        setUp(*t, options);
        start(t);
        continue;
      }
      finish(*t, code);
      results.push_back(std::move(t->result));
      next(t);
    }
    if (running > 0) curl().multi_poll(multi, nullptr, 0, 1000, nullptr);
  }
  // Every handle was removed from the multi handle when it finished, so the easy handles can go
  // first, then the multi handle, then the global state.
  for (auto& slot : slots) curl().easy_cleanup(slot->easy);
  curl().multi_cleanup(multi);
  curl().global_cleanup();
  std::sort(results.begin(), results.end(),
            [](const LinkResult& a, const LinkResult& b) { return a.number < b.number; });
  return results;
}

}  // namespace cli
