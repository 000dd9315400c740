// Reading an IDX file: every record is checked while the meter advances,
// and the lines go into the index whose file name the file carries.
#include "store/idx_reader.h"

#include <new>

#include "core/idx_format.h"
#include "core/index_store.h"
#include "core/shown_names.h"
#include "dlgpack/dlgpack.h"
#include "platform/dialogs.h"
#include "platform/gdi.h"
#include "screen/colors.h"
#include "screen/status.h"
#include "state/app_state.h"
#include "store/guarded.h"

namespace {

constexpr std::int16_t METER_TOP = 84;

}  // namespace

void showMeter(std::int16_t percent, const std::string& text) {
  METER(app.meterLeft, METER_TOP, app.meterWidth, app.meterHeight, CLR_DARK_RED, CLR_LIGHT_GREY,
        CLR_BLUE, percent, text.c_str());
}

void readIndexFile() {
  // Fresh empty slots, made in place: the read overwrites the ones it fills,
  // which keep their room from earlier reads, and the rest are emptied after.
  renewSlots(store.workEntries, store.workEntries.size());
  SetCursor(CursorShape::Hourglass);
  // Holds every line up to the first bad one and counts all the lines, so
  // the meter runs over the whole file even when a bad line stops it early.
  const Result<IdxRead> got = [] {
    try {
      return readIdxInto(store.currentFileName, store.maxEntries + 1, store.workEntries);
    } catch (...) {  // memory ran out part-way: no half-read slots are kept
      renewSlots(store.workEntries);
      throw;
    }
  }();
  if (!got) {
    renewSlots(store.workEntries);
    failGuarded(got.error());
  }
  const IdxRead& read = got.value();
  const std::int32_t n = read.count;
  renewSlots(store.workEntries,
             static_cast<std::size_t>(read.firstBad >= 0 ? read.firstBad + 1 : n));
  store.lastFileSize = static_cast<double>(read.fileSize);
  store.workCount = n;

  const std::string shown = shownFileName(store.currentFileName);
  const std::string meterText = "Reading/Verifying ... " + shown;
  showMeter(0, meterText);
  bool rejected = false;
  // The meter is told each new percent; a record that leaves it where it is
  // would change nothing it shows.
  std::int32_t shownPercent = 0;
  for (std::int32_t i = 0; i < n; ++i) {
    if (store.workEntries[i].size() != ENTRY_LENGTH) {
      rejected = true;
      break;
    }
    const std::int32_t percent = i * 100 / n;
    if (percent != shownPercent) {
      shownPercent = percent;
      showMeter(static_cast<std::int16_t>(percent), meterText);
    }
  }
  showMeter(100, meterText);
  SetCursor(CursorShape::Arrow);

  const IndexKind target =
      store.currentFileName == store.webFileName ? IndexKind::Web : IndexKind::Email;
  if (rejected) {
    playCue2();
    refreshPanels();
    showMessage(shown + "is either corrupted or not an IDX-file!", CLR_RED, LONG_MESSAGE_TICKS);
    store.workCount = 0;
    store.currentFileName.clear();
    countOf(target) = 0;
    fileNameOf(target).clear();
  } else if (n == 0) {
    playCue2();
    refreshPanels();
    showMessage(shown + " is empty!", CLR_RED, LONG_MESSAGE_TICKS);
    store.currentFileName.clear();
  } else {
    std::swap(store.workEntries, entriesOf(target));
    countOf(target) = n;
    modifiedOf(target) = false;
    playCue1();
    refreshPanels();
    showMessage(shown + " contains " + std::to_string(n) + " items!", CLR_BLUE,
                SHORT_MESSAGE_TICKS);
  }
}
