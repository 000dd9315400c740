// Whether the printer can take a job, from the printer ports' status bytes.
#include "print/printer_ready.h"

#include <array>

#include "platform/system.h"

bool printerReady() {
  constexpr int SELECTED = 0x10, NOT_BUSY = 0x80;
  // Each port is read once: the default printer's status is a round trip to
  // the print server.
  std::array<int, 4> status{};
  for (int p = 0; p < 4; ++p) status[p] = platform::printerPortStatus(p);
  int port = 3;
  for (int p = 0; p < 3; ++p) {
    if (status[p] & SELECTED) {
      port = p;
      break;
    }
  }
  return (status[port] & NOT_BUSY) != 0;
}
