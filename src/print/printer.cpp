// Whether the printer can take a job, from the printer ports' status bytes.
#include "print/printer.h"

#include "platform/system.h"

bool printerReady() {
  constexpr int SELECTED = 0x10, NOT_BUSY = 0x80;
  int port = 3;
  for (int p = 0; p < 3; ++p) {
    if (platform::printerPortStatus(p) & SELECTED) {
      port = p;
      break;
    }
  }
  return (platform::printerPortStatus(port) & NOT_BUSY) != 0;
}
