// The parts the library's dialogs share: OK and Cancel buttons with their
// glyphs, placement against the main window, and the end of a modal wait.
#include "dlgpack/dialog_parts.h"

#include <QDialogButtonBox>
#include <QWindow>
#include <algorithm>

#include "platform/app.h"
#include "platform/names.h"
#include "platform/old_face.h"
#include "platform/testing.h"
#include "platform/window.h"

namespace dlgpack {

using platform::look::Glyph;
using platform::look::GLYPH_SIZE;
using platform::look::glyphIcon;

// The object name follows ok and not the label, so a button with its own text is still found as OK
// or Cancel.
QPushButton* oldButton(bool ok, const QString& text) {
  const QString label = !text.isEmpty() ? text
                        : ok            ? QStringLiteral("OK")
                                        : QStringLiteral("Cancel");
  auto* button = new QPushButton(glyphIcon(ok ? Glyph::Check : Glyph::Cross), label);
  button->setObjectName(ok ? platform::names::OK_BUTTON : platform::names::CANCEL_BUTTON);
  button->setIconSize(QSize(GLYPH_SIZE, GLYPH_SIZE));
  button->setMinimumSize(88, 30);
  return button;
}

void paintOldFaceOnFileDialog(QFileDialog* dialog) {
  paintOldFace(dialog);
  // Qt has this button box only in its own widget dialog, so DontUseNativeDialog must be set
  // before the call; without a box only the face is painted.
  auto* buttons = dialog->findChild<QDialogButtonBox*>();
  if (buttons == nullptr) return;
  for (QAbstractButton* button : buttons->buttons()) {
    const bool accepts = buttons->buttonRole(button) == QDialogButtonBox::AcceptRole;
    button->setIcon(glyphIcon(accepts ? Glyph::Check : Glyph::Cross));
    button->setObjectName(accepts ? platform::names::OK_BUTTON : platform::names::CANCEL_BUTTON);
  }
}

void placeFileDialog(QFileDialog* dialog, int windowWidth, int clientTop) {
  constexpr int FILE_DIALOG_WIDTH = 620, FILE_DIALOG_HEIGHT = 420, BELOW_CLIENT_TOP = 20;
  const int width = std::max(FILE_DIALOG_WIDTH, dialog->sizeHint().width());
  const int height = std::max(FILE_DIALOG_HEIGHT, dialog->sizeHint().height());
  // windowWidth counts only while there is no main window: 800 with a dialog 620 wide gives 90,
  // and 400 gives 0 instead of a negative edge.
  const int left = mainWindowArea().isEmpty() && windowWidth > 0
                       ? std::max(0, (windowWidth - width) / 2)
                       : centredLeft(width);
  dialog->setGeometry(left, std::max(0, clientTop + BELOW_CLIENT_TOP), width, height);
}

QRect mainWindowArea() {
  HWND main = mainWindowHandle();
  if (main == nullptr) return {};
  // The client rectangle supplies only the size; its corner has to be converted to screen
  // coordinates separately.
  const RECT client = GetClientRect(main);
  const POINT corner = ClientToScreen(main, POINT{0, 0});
  return QRect(corner.x, corner.y, client.right - client.left, client.bottom - client.top);
}

int centredLeft(int width) {
  const QRect main = mainWindowArea();
  // With a main area from 100, 800 wide, the centre is 499, and a width of 620 gives a left edge
  // of 189.
  const int centre = main.isEmpty() ? desktopWidth() / 2 : main.center().x();
  const int left = centre - width / 2;
  // The limit at 0 is applied last, so a window wider than the desktop starts at the left edge and
  // runs over on the right.
  return std::max(0, std::min(left, desktopWidth() - width));
}

void placeWindow(QWidget* window, const QRect& frame) {
  window->move(frame.topLeft());
  window->resize(frame.size());
  // Margins are known only once the window has a handle, hence the full size first and the
  // correction after: a 640 by 480 frame with margins of 4 and a top of 24 leaves 632 by 452.
  const QMargins m = window->windowHandle() ? window->windowHandle()->frameMargins() : QMargins();
  if (!m.isNull()) {
    window->resize(std::max(1, frame.width() - m.left() - m.right()),
                   std::max(1, frame.height() - m.top() - m.bottom()));
  }
}

void endOfModal() {
  // DIR and FILESELECT call this last, after their results and traces are written.
  if (platform::abortRequested()) platform::exitProgram(-1);
}

}  // namespace dlgpack
