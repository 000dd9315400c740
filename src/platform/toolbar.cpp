// The toolbar on Qt: a QToolBar of raised image buttons over the top of the
// main window's client area. Clicks become messages in the program's queue;
// the right button, which no button takes, reaches the client area beneath,
// whose own press is the message. A resting mouse asks the parent for the
// bubble text.
#include "platform/toolbar.h"

#include <QAction>
#include <QEvent>
#include <QHelpEvent>
#include <QIcon>
#include <QLayout>
#include <QMouseEvent>
#include <QPointer>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/internal.h"
#include "platform/messages.h"
#include "platform/testing.h"

namespace {

struct Toolbar;
std::vector<std::unique_ptr<Toolbar>> toolbars;

// The image of a button: its square of the strip, and of the double-size
// strip when there is one.
QIcon imageOf(const BitmapRec* bitmap, int k, int dx, int dy) {
  QIcon icon;
  if (!bitmap) return icon;
  icon.addPixmap(QPixmap::fromImage(bitmap->image.copy(k * dx, 0, dx, dy)));
  if (!bitmap->hiDpi.isNull()) {
    QPixmap big = QPixmap::fromImage(bitmap->hiDpi.copy(2 * k * dx, 0, 2 * dx, 2 * dy));
    big.setDevicePixelRatio(2.0);
    icon.addPixmap(big);
  }
  return icon;
}

struct Toolbar : QObject {
  WindowRec rec;
  HWND parent = nullptr;
  QPointer<QToolBar> bar;
  QPointer<QWidget> client;

  void fitWidth() {
    if (!bar || !client) return;
    bar->setGeometry(0, 0, client->width(), bar->sizeHint().height());
  }

  // Asks the parent for the button's text; false when it gave none.
  bool bubbleText(int commandId, QString& text) {
    TOOLTIPTEXT request{};
    request.hdr = NMHDR{&rec, static_cast<UINT>(commandId), TTN_NEEDTEXT};
    request.lpszText = request.szText;
    SendMessage(parent, WM_NOTIFY, static_cast<WPARAM>(rec.id), reinterpret_cast<LPARAM>(&request));
    request.szText[sizeof request.szText - 1] = '\0';
    text = QString::fromUtf8(request.szText, static_cast<qsizetype>(std::strlen(request.szText)));
    return !text.isEmpty();
  }

  bool eventFilter(QObject* watched, QEvent* e) override {
    if (watched == client && e->type() == QEvent::Resize) {
      fitWidth();
      return false;
    }
    if (e->type() == QEvent::ToolTip) {
      auto* button = qobject_cast<QToolButton*>(watched);
      const QVariant id = button ? button->property("linkdexCommand") : QVariant();
      if (!id.isValid()) return true;  // the bar between buttons has no bubble
      QString text;
      const QPoint at = static_cast<QHelpEvent*>(e)->globalPos();
      if (bubbleText(id.toInt(), text) && button) {
        QToolTip::showText(at, text, button);
        platform::trace("bubble", {platform::detail::u8(text)});
      } else {
        QToolTip::hideText();
      }
      return true;
    }
    return false;
  }
};

// Where each button came on screen, in the main window's pixels, so a test
// from outside can point at it.
void traceButtons(QToolBar* bar) {
  if (!platform::tracing()) return;
  QWidget* top = bar->window();
  if (QLayout* layout = top->layout()) layout->activate();
  if (QLayout* layout = bar->layout()) layout->activate();
  std::vector<std::string> fields;
  for (QAction* action : bar->actions()) {
    QWidget* button = bar->widgetForAction(action);
    const QVariant id = button ? button->property("linkdexCommand") : QVariant();
    if (!id.isValid()) continue;
    const QPoint at = button->mapTo(top, QPoint(0, 0));
    fields.push_back(std::to_string(id.toInt()) + "@" + std::to_string(at.x()) + "," +
                     std::to_string(at.y()) + "," + std::to_string(button->width()) + "x" +
                     std::to_string(button->height()));
  }
  platform::trace("toolbar", std::move(fields));
}

}  // namespace

HWND CreateToolbarEx(HWND parent, UINT /*style*/, UINT id, int /*bitmapCount*/,
                     const void* /*module*/, HBITMAP bitmap, const TBBUTTON* buttons,
                     int buttonCount, int dxButton, int dyButton, int dxBitmap, int dyBitmap,
                     UINT /*structSize*/) {
  QWidget* client = platform::detail::clientWidget(parent);
  if (!client || dxBitmap <= 0 || dyBitmap <= 0) return nullptr;
  platform::detail::installAccessibility();
  auto tb = std::make_unique<Toolbar>();
  tb->parent = parent;
  tb->client = client;
  auto* bar = new QToolBar(client);
  bar->setObjectName(QStringLiteral("toolbar"));
  bar->setMovable(false);
  bar->setFloatable(false);
  bar->setContextMenuPolicy(Qt::PreventContextMenu);
  bar->setIconSize(QSize(dxBitmap, dyBitmap));
  bar->setAutoFillBackground(true);
  QPalette pal = bar->palette();
  pal.setColor(QPalette::Window, platform::look::FACE_GREY);
  pal.setColor(QPalette::Button, platform::look::FACE_GREY);
  bar->setPalette(pal);
  bar->installEventFilter(tb.get());
  tb->bar = bar;
  tb->rec.widget = bar;
  tb->rec.id = static_cast<int>(id);
  HWND handle = &tb->rec;

  for (int i = 0; i < buttonCount && buttons; ++i) {
    const TBBUTTON& b = buttons[i];
    if ((b.fsStyle & TBSTYLE_SEP) != 0) {
      bar->addSeparator();
      continue;
    }
    QAction* action = bar->addAction(imageOf(bitmap, b.iBitmap, dxBitmap, dyBitmap), QString());
    action->setEnabled((b.fsState & TBSTATE_ENABLED) != 0);
    const int command = b.idCommand;
    QObject::connect(action, &QAction::triggered, bar, [parent, command, handle] {
      PostMessage(parent, WM_COMMAND, static_cast<WPARAM>(command),
                  reinterpret_cast<LPARAM>(handle));
    });
    if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(action))) {
      // Raised buttons of the old control, not the flat ones of today.
      button->setAutoRaise(false);
      button->setFocusPolicy(Qt::NoFocus);
      button->setProperty("linkdexCommand", command);
      if (dxButton > 0 && dyButton > 0) button->setFixedSize(dxButton, dyButton);
      button->installEventFilter(tb.get());
    }
  }
  // The button that shows the buttons a narrow window cuts off.
  if (auto* more = bar->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"))) {
    more->setAccessibleName(QStringLiteral("More buttons"));
  }
  client->installEventFilter(tb.get());
  Toolbar* raw = tb.get();
  QObject::connect(bar, &QObject::destroyed, [raw] {
    std::erase_if(toolbars, [raw](const std::unique_ptr<Toolbar>& t) { return t.get() == raw; });
  });
  tb->fitWidth();
  bar->show();
  traceButtons(bar);
  toolbars.push_back(std::move(tb));
  return handle;
}

namespace platform::detail {

bool toolbarMessage(HWND window, UINT message, LRESULT& result) {
  for (const auto& tb : toolbars) {
    if (&tb->rec != window) continue;
    if (message == TB_AUTOSIZE) tb->fitWidth();
    result = 0;
    return true;
  }
  return false;
}

}  // namespace platform::detail
