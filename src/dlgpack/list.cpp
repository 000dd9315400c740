// LIST: the list viewer, a modal window over a text file of any size.
#include <QDialog>
#include <QVBoxLayout>
#include <algorithm>
#include <string>

#include "core/shown_names.h"
#include "dlgpack/dialog_parts.h"
#include "dlgpack/dlgpack.h"
#include "dlgpack/list_view.h"
#include "platform/dialogs.h"
#include "platform/names.h"
#include "platform/testing.h"
#include "platform/window.h"

namespace {

constexpr int MIN_WIDTH = 120;
constexpr int MIN_HEIGHT = 80;

// A COLORREF keeps red in its lowest byte, unlike Qt's RGB value, so the channels are taken one by
// one: 0x000000FF is pure red.
QColor qColor(COLORREF color) {
  return QColor(GetRValue(color), GetGValue(color), GetBValue(color));
}

}  // namespace

// Returns once the window is closed, or straight after the message if the file cannot be opened.
// lineCount only goes into a property and the trace; it does not limit the view here.
void LIST(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
          COLORREF backColor, COLORREF textColor, std::string_view fileName,
          std::int32_t lineCount) {
  const QString path = QString::fromUtf8(fileName.data(), static_cast<qsizetype>(fileName.size()));
  const std::string shownName = shownFileName(fileName);

  QDialog dialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  dialog.setObjectName(platform::names::LIST);
  dialog.setWindowTitle(QString::fromStdString(shownName));
  dialog.setProperty(platform::names::LIST_FILE_PROPERTY, path);
  dialog.setProperty(platform::names::LIST_LINE_COUNT_PROPERTY, lineCount);
  dialog.setWindowModality(Qt::ApplicationModal);
  auto* view = new ListView(&dialog);
  // The view gets the name's raw bytes, since decoding to a QString can alter bytes that are not
  // valid UTF-8. Opening comes before anything is shown, so a failure leaves only the message box.
  if (!view->open(QByteArray(fileName.data(), static_cast<qsizetype>(fileName.size())))) {
    BWCCMessageBox(mainWindowHandle(), shownName + " cannot be opened to show it!", "List",
                   MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  view->setColours(qColor(backColor), qColor(textColor));
  auto* layout = new QVBoxLayout(&dialog);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(view);
  view->setFocus();

  // Sizes below the minimum are raised, so a width of 0 gives 120. The trace still records the
  // size asked for.
  const QRect frame(x, y, std::max<int>(width, MIN_WIDTH), std::max<int>(height, MIN_HEIGHT));
  dlgpack::placeWindow(&dialog, frame);
  platform::trace("list",
                  {"shown", std::string(fileName), std::to_string(x), std::to_string(y),
                   std::to_string(width), std::to_string(height), std::to_string(lineCount)});
  dialog.show();
  // Placed a second time because the window manager may choose its own position on show, and the
  // frame's margins are often known only then.
  dlgpack::placeWindow(&dialog, frame);
  dialog.exec();
  platform::trace("list", {"closed", std::string(fileName)});
  dlgpack::endOfModal();
}
