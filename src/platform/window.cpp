// The main window: a menu bar over a client area whose pixels the program
// draws into an image. Keys, clicks, the close request and exposure become
// messages in the program's queue.
#include "platform/window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>
#include <memory>
#include <optional>

#include "core/ansi.h"
#include "platform/controls.h"
#include "platform/internal.h"
#include "platform/messages.h"
#include "platform/names.h"
#include "platform/testing.h"

namespace {

using platform::detail::qs;
using platform::detail::u8;

constexpr QRgb WINDOW_COLOUR = qRgb(255, 255, 255);

// The character code a key press gives, as the program's old platform
// would translate it, or -1 when it gives none.
int charCodeOf(const QKeyEvent* e) {
  const auto mods = e->modifiers();
  if (mods & Qt::AltModifier) return -1;
  switch (e->key()) {
    case Qt::Key_Backspace:
      return 8;
    case Qt::Key_Tab:
      return 9;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return 13;
    case Qt::Key_Escape:
      return 27;
    default:
      break;
  }
  if ((mods & Qt::ControlModifier) && e->key() >= Qt::Key_A && e->key() <= Qt::Key_Z) {
    // Ctrl with a letter gives its place in the alphabet: Ctrl+A is 1, Ctrl+C is 3 and Ctrl+Z is
    // 26.
    return e->key() - Qt::Key_A + 1;
  }
  const QString text = e->text();
  if (text.isEmpty()) return -1;
  const char32_t cp = text.toUcs4().value(0);
  if (cp < 32 && cp != 0) return static_cast<int>(cp);
  return unicodeToAnsi(cp);
}

// The drawing surface below the menu bar. The program draws into canvas(), and paintEvent only
// copies from that image, so exposure alone loses nothing. A resize does discard the image and
// asks the program to draw again through WM_PAINT. The handle must be set before the first resize,
// because the events post with it.
class ClientArea : public QWidget {
 public:
  explicit ClientArea(QWidget* parent) : QWidget(parent) {
    // Tells Qt not to erase the background before a paint, which avoids flicker; paintEvent fills
    // the exposed area from the image.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Keys have to stay with the main window, whose keyPressEvent turns them into WM_CHAR.
    setFocusPolicy(Qt::NoFocus);
  }
  HWND handle = nullptr;
  // Where the client area's top-left corner is on the screen, kept until the
  // window or the area moves: the main loop asks on every pass.
  std::optional<QPoint> origin;

  QPoint screenOrigin() {
    if (!origin) origin = mapToGlobal(QPoint(0, 0));
    return *origin;
  }

  // The image the program draws into, made afresh in the window colour at
  // its first use after a resize, so a resize followed by another before
  // anything is drawn (the menu bar's arrival at start-up) makes no image.
  QImage& canvas() {
    if (stale_) {
      // At least one pixel each way, since a QImage of no width or height is null and cannot be
      // painted on.
      image_ = QImage(size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
      image_.fill(WINDOW_COLOUR);
      stale_ = false;
    }
    return image_;
  }

 protected:
  void moveEvent(QMoveEvent*) override { origin.reset(); }
  void showEvent(QShowEvent*) override { origin.reset(); }
  void paintEvent(QPaintEvent* e) override {
    QPainter p(this);
    p.drawImage(e->rect(), canvas(), e->rect());
  }
  void resizeEvent(QResizeEvent*) override {
    origin.reset();
    image_ = QImage();
    stale_ = true;
    // The drawn pixels went with the old image, so the program is asked to draw them again at the
    // new size.
    PostMessage(handle, WM_PAINT, 0, 0);
  }
  void mousePressEvent(QMouseEvent* e) override {
    if (e->button() == Qt::RightButton) {
      const QPoint p = e->position().toPoint();
      // Packs the point as x in the low 16 bits and y above them: (10, 20) becomes 20 * 65536 + 10
      // = 1310730.
      PostMessage(handle, WM_RBUTTONDOWN, 0, (p.y() << 16) | (p.x() & 0xffff));
    }
  }

 private:
  QImage image_;
  bool stale_ = false;  // image_ is to be made afresh at its next use
};

// The top-level widget: it stacks the menu bar and the client area, owns the system menu and turns
// window events into messages for the queue. Closing, whether by the frame, Alt+F4 or the system
// menu, only posts WM_CLOSE; the widget itself goes in DestroyWindow or resetWindows.
class MainWindow : public QWidget {
 public:
  MainWindow() {
    setAttribute(Qt::WA_DeleteOnClose, false);
    setFocusPolicy(Qt::StrongFocus);
    layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    client = new ClientArea(this);
    client->setObjectName(platform::names::CLIENT_AREA);
    layout->addWidget(client, 1);
    systemMenu = new QMenu(this);
    systemMenu->addAction(QStringLiteral("&Restore"), this, [this] { showNormal(); });
    systemMenu->addAction(QStringLiteral("Mi&nimize"), this, [this] { showMinimized(); });
    systemMenu->addAction(QStringLiteral("Ma&ximize"), this, [this] { showMaximized(); });
    systemMenu->addSeparator();
    closeItem = systemMenu->addAction(QStringLiteral("&Close\tAlt+F4"), this,
                                      [this] { PostMessage(handle, WM_CLOSE, 0, 0); });
    // Matched to the menu's actions by position, with 0 standing for the separator. An item added
    // or moved above needs the same change here, or highlights report the wrong command.
    const UINT commands[] = {SC_RESTORE, SC_MINIMIZE, SC_MAXIMIZE, 0, SC_CLOSE};
    const auto actions = systemMenu->actions();
    for (qsizetype i = 0; i < actions.size() && i < 5; ++i) actions[i]->setData(commands[i]);
    // Highlights reach the hook by command, as the menu bar's do.
    connect(systemMenu, &QMenu::hovered, this, [this](QAction* action) {
      if (!action->isSeparator()) {
        platform::detail::callHook(handle, WM_MENUSELECT, action->data().toUInt(), 0);
      }
    });
  }

  HWND handle = nullptr;
  QVBoxLayout* layout;
  ClientArea* client;
  QMenu* systemMenu;
  QAction* closeItem;
  QString closeText = QStringLiteral("&Close  Alt+F4");
  bool flashed = false;

  // To be called after show(): windowHandle() is null until the native window has been created.
  void watchExposure() { windowHandle()->installEventFilter(this); }

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (watched == windowHandle() && e->type() == QEvent::Expose && windowHandle()->isExposed()) {
      PostMessage(handle, WM_PAINT, 0, 0);
    }
    // False lets the event go on to the window; the filter only watches.
    return false;
  }
  void keyPressEvent(QKeyEvent* e) override {
    // Tested ahead of charCodeOf, which gives -1 for any key held with Alt.
    if (e->key() == Qt::Key_F4 && (e->modifiers() & Qt::AltModifier)) {
      PostMessage(handle, WM_CLOSE, 0, 0);
      return;
    }
    if (e->key() == Qt::Key_Space && (e->modifiers() & Qt::AltModifier)) {
      systemMenu->popup(mapToGlobal(QPoint(0, 0)));
      return;
    }
    const int code = charCodeOf(e);
    // Code 0 is posted as well; only a negative code means that the key gives no character.
    if (code >= 0) PostMessage(handle, WM_CHAR, static_cast<WPARAM>(code), 0);
  }
  // When the whole window moves, the client area keeps its place inside it and gets no move event
  // of its own, so its cached screen origin has to be dropped from here.
  void moveEvent(QMoveEvent*) override { client->origin.reset(); }
  void showEvent(QShowEvent*) override { client->origin.reset(); }
  void changeEvent(QEvent*) override { client->origin.reset(); }
  void closeEvent(QCloseEvent* e) override {
    // Refusing the event keeps the window open, so the program can decide what to do when it reads
    // WM_CLOSE.
    e->ignore();
    PostMessage(handle, WM_CLOSE, 0, 0);
  }
  void mousePressEvent(QMouseEvent* e) override {
    if (e->button() == Qt::RightButton) PostMessage(handle, WM_RBUTTONDOWN, 0, 0);
  }
};

// Owns the record but not the widget, which is deleted explicitly just before the record is reset.
// The record's address is the main window's HWND.
std::unique_ptr<WindowRec> mainRec;
MainWindow* mainWin() { return mainRec ? static_cast<MainWindow*>(mainRec->widget) : nullptr; }

}  // namespace

HWND createMainWindow(std::string_view caption, int x, int y, int width, int height) {
  platform::detail::watchInput();
  platform::detail::installAccessibility();
  auto* w = new MainWindow;
  mainRec = std::make_unique<WindowRec>();
  mainRec->widget = w;
  // Both handles are set before the resize and show below, whose events already post messages with
  // them.
  w->handle = mainRec.get();
  w->client->handle = mainRec.get();
  w->setWindowTitle(qs(caption));
  w->move(x, y);
  w->resize(width, height);
  w->show();
  w->watchExposure();
  // The size asked for includes the frame, as it did on the old desktop.
  const QMargins m = w->windowHandle()->frameMargins();
  if (!m.isNull()) {
    // The frame is taken off the size asked for: with a width of 640 and side frames of 4 each,
    // the widget becomes 632 wide. Null margins, where no frame is reported, leave the size as it
    // was.
    w->resize(width - m.left() - m.right(), height - m.top() - m.bottom());
  }
  w->activateWindow();
  w->raise();
  w->setFocus();
  return mainRec.get();
}

void DestroyWindow(HWND window) {
  if (!window || platform::detail::destroyDialog(window)) return;
  if (window == mainRec.get()) {
    // Comes first, while the record that the handle points to still exists.
    platform::detail::forgetWindow(window);
    delete mainRec->widget;
    mainRec.reset();
  }
}

HWND mainWindowHandle() { return mainRec.get(); }

namespace {
// The widget that is a window's client area.
QWidget* clientOf(HWND window) {
  // For the main window this is the inner widget, without the menu bar; a dialog or a control is
  // its own client area.
  if (window == mainRec.get()) return mainWin() ? mainWin()->client : nullptr;
  return platform::detail::widgetOf(window);
}
}  // namespace

RECT GetClientRect(HWND window) {
  QWidget* client = clientOf(window);
  if (!client) return {};
  return RECT{0, 0, client->width(), client->height()};
}

POINT ClientToScreen(HWND window, POINT p) {
  if (window == mainRec.get() && mainWin()) {
    const QPoint o = mainWin()->client->screenOrigin();
    return POINT{o.x() + p.x, o.y() + p.y};
  }
  QWidget* client = clientOf(window);
  if (!client) return p;
  const QPoint g = client->mapToGlobal(QPoint(p.x, p.y));
  return POINT{g.x(), g.y()};
}

std::string GetWindowText(HWND window) {
  // A record with a dialog set is a control, whose text is looked up by its id in that dialog.
  if (window && window->dialog) return GetDlgItemText(window->dialog, window->id);
  QWidget* w = platform::detail::widgetOf(window);
  return w ? u8(w->windowTitle()) : std::string();
}

void ModifySystemMenu(HWND window, UINT command, std::string_view text) {
  if (window != mainRec.get() || command != SC_CLOSE) return;
  mainWin()->closeText = qs(text);
  mainWin()->closeItem->setText(qs(text));
}

std::string systemMenuText(HWND window, UINT command) {
  if (window != mainRec.get() || command != SC_CLOSE) return {};
  return u8(mainWin()->closeText);
}

void FlashWindow(HWND window, bool invert) {
  MainWindow* w = window == mainRec.get() ? mainWin() : nullptr;
  if (!w) return;
  // Each inverting call flips the look, as the old call did; false restores it.
  w->flashed = invert ? !w->flashed : false;
  // From here on invert means the look to show, not the argument, so the palette, the alert and
  // the trace agree.
  invert = w->flashed;
  // The caption belongs to the desktop's window manager; the menu bar, just
  // below it, shows the inverted look instead.
  if (QWidget* bar = w->layout->menuBar()) {
    // Starts from the application's palette rather than the bar's present one, so the normal look
    // comes back by setting it unchanged.
    QPalette pal = QApplication::palette(bar);
    if (invert) {
      pal.setColor(QPalette::Window, pal.color(QPalette::Highlight));
      pal.setColor(QPalette::Button, pal.color(QPalette::Highlight));
      pal.setColor(QPalette::WindowText, pal.color(QPalette::HighlightedText));
      pal.setColor(QPalette::ButtonText, pal.color(QPalette::HighlightedText));
    }
    bar->setAutoFillBackground(true);
    bar->setPalette(pal);
    // Painted at once, so that the flash shows even if the program does not return to the event
    // loop soon.
    bar->repaint();
  }
  if (invert) QApplication::alert(w, 200);
  platform::trace("flash", {invert ? "inverted" : "normal"});
}

void setClassIcon(HWND window, HICON icon) {
  QWidget* w = platform::detail::widgetOf(window);
  if (w && icon) w->setWindowIcon(icon->icon);
}

int desktopWidth() {
  if (auto v = platform::seams().desktopWidth) return *v;
  QScreen* s = QGuiApplication::primaryScreen();
  return s ? s->geometry().width() : 0;
}

int desktopHeight() {
  if (auto v = platform::seams().desktopHeight) return *v;
  QScreen* s = QGuiApplication::primaryScreen();
  return s ? s->geometry().height() : 0;
}

namespace platform::detail {

QWidget* widgetOf(HWND window) { return window ? window->widget : nullptr; }
QWidget* mainWidget() { return mainWin(); }
QWidget* clientWidget(HWND window) { return clientOf(window); }
QWidget* ownerWidget(HWND owner) { return widgetOf(owner); }

void attachMenuBar(HWND window, QMenuBar* bar) {
  if (window != mainRec.get() || !mainWin()) return;
  QWidget* old = mainWin()->layout->menuBar();
  mainWin()->layout->setMenuBar(bar);
  // The old bar is detached and not deleted, so that it can be attached again and does not go with
  // this window.
  if (old && old != bar) old->setParent(nullptr);
  if (bar) {
    bar->setParent(mainWin());
    // Setting a parent hides a widget in Qt, so the bar has to be shown again.
    bar->show();
  }
}

QImage* canvasOf(HWND window) {
  // Asking for the canvas may create it: after a resize the first call makes a fresh image in the
  // window colour.
  return window == mainRec.get() && mainWin() ? &mainWin()->client->canvas() : nullptr;
}

void canvasChanged(HWND window, const QRect& area) {
  // Only queues the repaint; presentAtDisplayRate can bring it to the screen sooner.
  if (window == mainRec.get() && mainWin()) mainWin()->client->update(area);
  windowDrawn(window);
}

}  // namespace platform::detail

void presentAtDisplayRate(HWND window) {
  // About one frame of a 60 Hz display.
  constexpr qint64 FRAME_MS = 16;
  static QElapsedTimer sincePresent;
  if (window != mainRec.get() || !mainWin()) return;
  // Calls that come too early are dropped, not put off. With calls at 0, 5, 10 and 17 ms, those at
  // 0 and 17 repaint. The first call finds the timer invalid and repaints at once.
  if (sincePresent.isValid() && sincePresent.elapsed() < FRAME_MS) return;
  sincePresent.start();
  mainWin()->client->repaint();
}

namespace platform::detail {

// Removes the marks of access keys from a menu text: "Save && E&xit" becomes "Save & Exit".
// Skipping the mark and copying the next character unseen is what keeps the second "&" of a pair.
// A single "&" at the end is dropped.
QString withoutAccessMarks(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == u'&' && i + 1 < text.size()) {
      ++i;  // "&&" gives "&"; "&x" gives "x"
    } else if (text[i] == u'&') {
      continue;
    }
    out += text[i];
  }
  return out;
}

void resetWindows() {
  resetDialogs();
  if (mainRec) {
    // Detached so that the window's deletion does not take the bar along; without a parent it is a
    // top-level widget and goes in the loop below.
    if (QWidget* bar = mainWin()->layout->menuBar()) bar->setParent(nullptr);
    delete mainRec->widget;
    mainRec.reset();
  }
  for (QWidget* w : QApplication::topLevelWidgets()) {
    w->hide();
    w->deleteLater();
  }
  // deleteLater normally waits for the event loop; sending the deferred deletions here removes the
  // widgets before this returns.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  while (QGuiApplication::overrideCursor()) QGuiApplication::restoreOverrideCursor();
}

}  // namespace platform::detail
