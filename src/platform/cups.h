// The requests the printer makes of the CUPS scheduler. libcups is opened
// at the first of them, so that start-up loads none of it. Each request has
// a bounded time: a scheduler that does not answer costs a few seconds, in
// which the windows keep painting and input stays queued, never the program.
// Included only inside src/platform/.
#pragma once

#include <optional>
#include <string>

#include "core/result.h"

namespace platform::detail {

// A queue's default paper and the margins the printer cannot reach, in
// millimetres.
struct CupsPaper {
  double width = 0, length = 0;
  double left = 0, top = 0, right = 0, bottom = 0;
};

struct CupsQueue {
  std::string name;
  bool takesJobs = true;  // neither stopped nor refusing jobs
  std::optional<CupsPaper> paper;
};

// The queue of that name, or the default queue for an empty name; with
// withPaper also its default paper where the scheduler tells it. Nothing
// when there is no such queue, no libcups, or no answer in time.
std::optional<CupsQueue> cupsQueue(const std::string& name, bool withPaper = false);

// Hands the PDF file at path to the queue as a job named title: the job's
// id, or why it was not taken (TimedOut when the scheduler did not answer
// in time).
Result<int> cupsPrint(const std::string& queue, const std::string& path, const std::string& title);

}  // namespace platform::detail
