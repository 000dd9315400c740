// Seams, the trace and the scripted user's hook.
#include "platform/testing.h"

#include <cstdio>
#include <cstdlib>

#include "platform/names.h"
#include "platform/types.h"

namespace platform {
namespace {

// One set of state for the whole process. seams() hands out a reference to theSeams, so a change
// takes effect at the next question asked.
Seams theSeams;
std::vector<TraceEvent> events;
bool keepEvents = false;
User* theUser = nullptr;
bool abortFlag = false;

// The backslash is escaped as well, so a real tab and a typed "\t" stay distinct, and an event
// keeps to one line.
std::string escaped(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\0':
        out += "\\0";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// The LINKDEX_TRACE file, opened on the first event; each line is flushed
// as it is written so a running program can be watched from outside.
std::FILE* traceFile() {
  // The initializer runs once: a later change of the variable goes unnoticed, and a failed open is
  // not retried.
  static std::FILE* file = [] {
    const char* path = std::getenv("LINKDEX_TRACE");
    return (path && *path) ? std::fopen(path, "a") : nullptr;
  }();
  return file;
}

}  // namespace

Seams& seams() { return theSeams; }
// Assigns in place, so references from seams() stay valid.
void resetSeams() { theSeams = Seams{}; }

std::string TraceEvent::line() const {
  std::string out = kind;
  for (const auto& f : fields) {
    out += '\t';
    out += escaped(f);
  }
  return out;
}

void trace(std::string kind, std::vector<std::string> fields) {
  std::FILE* f = traceFile();
  if (!keepEvents && !f) return;
  TraceEvent event{std::move(kind), std::move(fields)};
  if (f) {
    std::fputs((event.line() + "\n").c_str(), f);
    std::fflush(f);
  }
  // Moved last, since line() above still reads the event.
  if (keepEvents) events.push_back(std::move(event));
}

// Turning this off leaves the events already kept; clearTrace drops them.
void keepTraceEvents(bool keep) { keepEvents = keep; }

bool tracing() { return keepEvents || traceFile() != nullptr; }

const std::vector<TraceEvent>& traceEvents() { return events; }
void clearTrace() { events.clear(); }

std::string colorName(std::uint32_t color) {
  // Exactly "#", six digits and the NUL. Red is the low byte, so 0x0000ff gives "#ff0000".
  char buf[8];
  std::snprintf(buf, sizeof buf, "#%02x%02x%02x", color & 0xff, (color >> 8) & 0xff,
                (color >> 16) & 0xff);
  return buf;
}

const char* answerName(int id) {
  const names::StandardAnswer* answer = names::standardAnswer(id);
  return answer ? answer->name : "none";
}

// The pointer is borrowed: the caller keeps the user alive until setting another or nullptr.
void setUser(User* user) { theUser = user; }
User* currentUser() { return theUser; }

// Only raises the flag, which stays up until clearAbort.
void requestAbort() { abortFlag = true; }
bool abortRequested() { return abortFlag; }
void clearAbort() { abortFlag = false; }

}  // namespace platform
