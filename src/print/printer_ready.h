// Whether the printer can take a job, from the printer ports' status bytes.
#pragma once

// True when the first selected port (or port 3 when none is) is not busy.
bool printerReady();
