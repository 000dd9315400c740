// Dialogs from control tables on Qt widgets. The widgets only report: a
// click becomes a message in the program's queue, and the program's own loop
// decides what it means.
#include "platform/controls.h"

#include <QApplication>
#include <QCloseEvent>
#include <QPointer>
#include <QWindow>
#include <algorithm>
#include <memory>
#include <vector>

#include "platform/control_widgets.h"
#include "platform/internal.h"
#include "platform/messages.h"
#include "platform/names.h"
#include "platform/testing.h"
#include "platform/window.h"

namespace {

using platform::detail::ControlButton;
using platform::detail::EditControl;
using platform::detail::ImageButton;
using platform::detail::MOST_CHARACTERS;
using platform::detail::OldButton;
using platform::detail::qs;
using platform::detail::StaticControl;
using platform::detail::u8;
namespace names = platform::names;

QColor qColor(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }

class DialogWindow;

// The record's address is the control's HWND, so it lives on the heap and stays put when the
// vector of controls grows or a Control is moved. The widget belongs to its Qt parent, not to this
// struct.
struct Control {
  std::unique_ptr<WindowRec> rec;
  ControlKind kind;
};

// The QPointer turns null if Qt deletes the window first, which is why code that walks all dialogs
// tests widget before using it. The record's address is the dialog's HWND.
struct Dialog {
  std::unique_ptr<WindowRec> rec;
  QPointer<DialogWindow> widget;
  std::vector<Control> controls;
  long shownOrder = 0;  // when ShowWindow last showed it
  bool traced = false;  // the trace has its "shown" line
};

// Owns each dialog from createDialogWindow until destroyDialog or resetDialogs. Held by pointer,
// so a Dialog* stays valid when another dialog is added.
std::vector<std::unique_ptr<Dialog>> dialogs;
long showCount = 0;

// Compares addresses only and does not read through the handle, so null, a control's handle or a
// destroyed dialog's handle finds nothing.
Dialog* dialogOf(HWND window) {
  for (auto& d : dialogs) {
    if (d->rec.get() == window) return d.get();
  }
  return nullptr;
}

// Unlike dialogOf, this reads the handle's dialog field before searching, so the handle must be
// null or point to a record that still exists.
Control* controlOf(HWND window) {
  if (!window || !window->dialog) return nullptr;
  Dialog* d = dialogOf(window->dialog);
  if (!d) return nullptr;
  for (Control& c : d->controls) {
    if (c.rec.get() == window) return &c;
  }
  return nullptr;
}

// Climbs from the widget through its parents and returns the first one on record. A widget nested
// inside a control thus gives that control, and a bare spot of the dialog gives the dialog.
HWND handleOf(const QWidget* widget) {
  for (; widget; widget = widget->parentWidget()) {
    for (auto& d : dialogs) {
      if (d->rec->widget == widget) return d->rec.get();
      for (Control& c : d->controls) {
        if (c.rec->widget == widget) return c.rec.get();
      }
    }
  }
  return nullptr;
}

// --- the dialog window ---

class DialogWindow : public QWidget {
 public:
  explicit DialogWindow(Qt::WindowFlags flags) : QWidget(nullptr, flags) {
    setObjectName(names::CONTROL_DIALOG);
    setAttribute(Qt::WA_DeleteOnClose, false);
    setContextMenuPolicy(Qt::PreventContextMenu);
  }
  HWND handle = nullptr;

  // Qt has a windowHandle only once the native window exists, so ShowWindow calls this after
  // show(). The flag turns later calls into no-ops.
  void watchExposure() {
    if (watching_ || !windowHandle()) return;
    windowHandle()->installEventFilter(this);
    watching_ = true;
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (watched == windowHandle() && e->type() == QEvent::Expose && windowHandle()->isExposed()) {
      // Posted, not handled here, so the program paints from its own message loop. Returning false
      // below lets Qt handle the expose event as well.
      PostMessage(handle, WM_PAINT, 0, 0);
      platform::detail::traceShownDialogs();
    }
    return false;
  }
  // The program decides; the window stays until it is destroyed.
  void closeEvent(QCloseEvent* e) override {
    // Ignoring the event keeps Qt from hiding the window; the program receives SC_CLOSE and calls
    // for destruction itself if it agrees.
    e->ignore();
    PostMessage(handle, WM_SYSCOMMAND, SC_CLOSE, 0);
  }

 private:
  bool watching_ = false;
};

// --- what the user sees ---

QString controlText(const Control& c) {
  // The casts below are unchecked and rely on kind matching the class makeControl built for it.
  // The text comes back raw, with its "&" marks.
  QWidget* w = c.rec->widget;
  switch (c.kind) {
    case ControlKind::Static:
      return static_cast<StaticControl*>(w)->text;
    case ControlKind::Edit:
      return static_cast<EditControl*>(w)->text();
    case ControlKind::Button:
    case ControlKind::ImageButton:
      return static_cast<ControlButton*>(w)->caption;
  }
  return {};
}

// The text as the user reads it: "&" marks are removed from statics and text buttons, and a text
// button without a caption gives its standard label. An edit's text keeps each "&", because there
// it is plain content.
QString shownText(const Control& c) {
  switch (c.kind) {
    case ControlKind::Static:
      return platform::detail::withoutAccessMarks(controlText(c));
    case ControlKind::Button:
      return platform::detail::withoutAccessMarks(static_cast<OldButton*>(c.rec->widget)->label());
    default:
      return controlText(c);
  }
}

// Builds the title and then one "id=text" field per control in table order, such as "12=Name". It
// reads the widgets, so callers make sure the dialog's widget still exists.
std::vector<std::string> traceFields(const Dialog& d) {
  std::vector<std::string> fields{"dialog", u8(d.widget->windowTitle())};
  for (const Control& c : d.controls) {
    fields.push_back(std::to_string(c.rec->id) + "=" + u8(shownText(c)));
  }
  return fields;
}

void setFocusPolicyFor(QWidget* w, ControlKind kind, UINT style) {
  if (kind == ControlKind::Static) {
    w->setFocusPolicy(Qt::NoFocus);
  } else {
    // Without WS_TABSTOP a control still takes the focus from a click, but the Tab key passes it
    // by.
    w->setFocusPolicy((style & WS_TABSTOP) != 0 ? Qt::StrongFocus : Qt::ClickFocus);
  }
}

// A button reads by the label it shows; a picture button with no caption
// is named by the program (setAccessibleText).
void nameButton(ControlButton* w) {
  // Only OldButton has a standard label to fall back on, so the cast tells the two button classes
  // apart. An empty label leaves the present accessible name as it is, so a name given by the
  // program survives.
  const auto* old = dynamic_cast<OldButton*>(w);
  const QString label = old ? old->label() : w->caption;
  if (!label.isEmpty()) w->setAccessibleName(platform::detail::withoutAccessMarks(label));
}

// Each edit field is named by the static text on its left on the same row,
// as a reader sees the dialog: "Name:" names the field beside it "Name".
void nameFieldsByLabels(const Dialog& d) {
  for (const Control& edit : d.controls) {
    if (edit.kind != ControlKind::Edit) continue;
    const QRect field = edit.rec->widget->geometry();
    const Control* best = nullptr;
    for (const Control& label : d.controls) {
      if (label.kind != ControlKind::Static) continue;
      const QRect r = label.rec->widget->geometry();
      // The middle of the field must lie within the label's height. A field with top 10 and height
      // 20 has its middle at 19, so a label from 12 to 25 is on its row.
      const bool sameRow = r.top() <= field.center().y() && field.center().y() <= r.bottom();
      if (!sameRow || r.right() > field.left()) continue;
      // The label ending nearest the field wins: for a field starting at 60, a label ending at 55
      // beats one ending at 20.
      if (!best || r.right() > best->rec->widget->geometry().right()) best = &label;
    }
    if (!best) continue;
    QString name = shownText(*best).trimmed();
    // One colon is dropped after trimming, so "Name: " also becomes "Name"; the second trim
    // catches a space before the colon.
    if (name.endsWith(QLatin1Char(':'))) name.chop(1);
    edit.rec->widget->setAccessibleName(name.trimmed());
  }
}

// Builds the widget as a child of parent, which then owns it. The handle self is passed in because
// a static sends it with its colour request and a button sends it with its click.
QWidget* makeControl(DialogWindow* parent, const ControlDef& def, HWND self, COLORREF background,
                     HWND dialog) {
  const QString text = qs(def.text);
  switch (def.kind) {
    case ControlKind::Static: {
      auto* w = new StaticControl(parent, self, background, def.style);
      w->text = text;
      return w;
    }
    case ControlKind::Edit: {
      auto* w = new EditControl(parent, (def.style & WS_BORDER) != 0);
      w->setProgramText(text);
      return w;
    }
    case ControlKind::Button:
    case ControlKind::ImageButton: {
      ControlButton* w = def.kind == ControlKind::Button
                             ? static_cast<ControlButton*>(new OldButton(parent, def.id))
                             : new ImageButton(parent, background);
      w->caption = text;
      // Has to follow the caption, from which the name is taken.
      nameButton(w);
      const int id = def.id;
      // The handles are captured by value. With w as the context the connection ends with the
      // widget, and destroyDialog deletes the widgets before it frees the records these handles
      // point to.
      QObject::connect(w, &QAbstractButton::clicked, w, [dialog, self, id] {
        PostMessage(dialog, WM_COMMAND, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(self));
      });
      return w;
    }
  }
  return nullptr;
}

}  // namespace

// Makes the records before the widgets that store their addresses, and registers the dialog before
// showing it, because ShowWindow looks it up in dialogs. The returned handle is valid until the
// dialog is destroyed or reset.
HWND createDialogWindow(std::string_view title, int x, int y, int width, int height, UINT style,
                        UINT /*exStyle*/, HFONT font, COLORREF background,
                        std::span<const ControlDef> controls) {
  platform::detail::watchInput();
  platform::detail::installAccessibility();
  Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint;
  // WS_CAPTION is made of two bits, so the whole mask is compared: a popup with only WS_BORDER set
  // gets no title bar.
  const bool titleBar = (style & WS_POPUP) == 0 || (style & WS_CAPTION) == WS_CAPTION;
  flags |= titleBar ? Qt::WindowTitleHint : Qt::FramelessWindowHint;
  if ((style & WS_SYSMENU) != 0) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;

  auto dialog = std::make_unique<Dialog>();
  dialog->rec = std::make_unique<WindowRec>();
  auto* window = new DialogWindow(flags);
  HWND handle = dialog->rec.get();
  window->handle = handle;
  dialog->rec->widget = window;
  dialog->widget = window;
  window->setWindowTitle(qs(title));
  window->setFixedSize(width, height);
  window->move(x, y);
  QPalette pal = window->palette();
  pal.setColor(QPalette::Window, qColor(background));
  window->setPalette(pal);
  window->setAutoFillBackground(true);
  if (font) window->setFont(font->font);

  for (const ControlDef& def : controls) {
    // Moving the unique_ptr into the Control later does not move the record, so the handle given
    // to the widget stays right.
    auto rec = std::make_unique<WindowRec>();
    rec->dialog = handle;
    rec->id = def.id;
    QWidget* w = makeControl(window, def, rec.get(), background, handle);
    w->setProperty(names::CONTROL_ID, def.id);
    w->setGeometry(def.x, def.y, def.width, def.height);
    setFocusPolicyFor(w, def.kind, def.style);
    // The dialog is still hidden here, so true only marks the control to appear along with it.
    w->setVisible((def.style & WS_VISIBLE) != 0);
    rec->widget = w;
    dialog->controls.push_back(Control{std::move(rec), def.kind});
  }
  // Waits for the end of the loop because a field's label may come after it in the table, and each
  // geometry must be set.
  nameFieldsByLabels(*dialog);
  dialogs.push_back(std::move(dialog));
  if ((style & WS_VISIBLE) != 0) ShowWindow(handle, SW_SHOW);
  return handle;
}

// Returns whether the window was visible before the call, not whether the call worked; a handle
// without a widget gives false.
bool ShowWindow(HWND window, int command) {
  QWidget* w = platform::detail::widgetOf(window);
  if (!w) return false;
  const bool was = w->isVisible();
  if (command == SW_HIDE) {
    w->hide();
    return was;
  }
  w->show();
  if (Dialog* d = dialogOf(window)) {
    d->widget->watchExposure();
    // Each show takes a higher number, so showing an old dialog again makes it the active one.
    // Hiding leaves the number alone: with A at 1 and B at 2, hiding B makes A active.
    d->shownOrder = ++showCount;
    // The offscreen platform cannot raise and says so at every call.
    if (QGuiApplication::platformName() != QLatin1String("offscreen")) w->raise();
    w->activateWindow();
  }
  return was;
}

// Returns the first match in table order, so when two controls share an id the later one cannot be
// reached this way.
HWND GetDlgItem(HWND dialog, int id) {
  Dialog* d = dialogOf(dialog);
  if (!d) return nullptr;
  for (Control& c : d->controls) {
    if (c.rec->id == id) return c.rec.get();
  }
  return nullptr;
}

int GetDlgCtrlID(HWND control) {
  const Control* c = controlOf(control);
  return c ? c->rec->id : 0;
}

// A missing dialog or control passes through as null and ends as an empty string, the same as a
// control without text. A button showing its standard label also gives an empty string, since only
// the caption is read.
std::string GetDlgItemText(HWND dialog, int id) {
  const Control* c = controlOf(GetDlgItem(dialog, id));
  return c ? u8(controlText(*c)) : std::string();
}

void SetDlgItemText(HWND dialog, int id, std::string_view utf8) {
  Control* c = controlOf(GetDlgItem(dialog, id));
  if (!c) return;
  QWidget* w = c->rec->widget;
  switch (c->kind) {
    case ControlKind::Static:
      // The text is a plain member that Qt knows nothing about, so the repaint has to be asked
      // for.
      static_cast<StaticControl*>(w)->text = qs(utf8);
      w->update();
      break;
    case ControlKind::Edit:
      // Goes through setProgramText so the validator does not refuse or shorten the program's own
      // text.
      static_cast<EditControl*>(w)->setProgramText(qs(utf8));
      break;
    case ControlKind::Button:
    case ControlKind::ImageButton:
      static_cast<ControlButton*>(w)->caption = qs(utf8);
      nameButton(static_cast<ControlButton*>(w));
      w->update();
      break;
  }
}

HWND SetFocus(HWND control) {
  // Read before the focus moves, since it is the return value. A control without a widget changes
  // nothing and still reports the present focus.
  const HWND previous = GetFocus();
  QWidget* w = platform::detail::widgetOf(control);
  if (!w) return previous;
  w->window()->activateWindow();
  w->setFocus(Qt::OtherFocusReason);
  return previous;
}

HWND GetFocus() {
  QWidget* w = QApplication::focusWidget();
  if (!w) {
    // Qt reports no focus widget while none of our windows is active. The dialog shown last still
    // remembers which child would get the keys, so that child is used.
    if (HWND d = platform::detail::activeDialog()) w = d->widget->focusWidget();
  }
  if (!w) return nullptr;
  if (HWND h = handleOf(w)) return h;
  // The main window is not in the dialogs list, so handleOf misses it and its widgets are matched
  // here.
  if (w->window() == platform::detail::mainWidget()) return mainWindowHandle();
  return nullptr;
}

// A null bitmap clears that picture, and the button then paints only its background and focus
// frame. Other kinds of control are left alone.
void setButtonImages(HWND button, HBITMAP up, HBITMAP pressed) {
  const Control* c = controlOf(button);
  if (!c || c->kind != ControlKind::ImageButton) return;
  auto* w = static_cast<ImageButton*>(c->rec->widget);
  w->up = up ? up->image : QImage();
  w->pressed = pressed ? pressed->image : QImage();
  w->update();
}

namespace platform::detail {

HWND dialogHandleOf(const QWidget* widget) { return handleOf(widget); }

LRESULT controlMessage(HWND window, UINT message, WPARAM wParam, LPARAM) {
  const Control* c = controlOf(window);
  if (!c) return 0;
  QWidget* w = c->rec->widget;
  switch (message) {
    case EM_LIMITTEXT:
      if (c->kind == ControlKind::Edit) {
        // Zero and values over the maximum both mean the maximum: 0 and 40000 give 32767, while 20
        // stays 20. Text already longer is not cut.
        const int most = wParam == 0 || wParam > static_cast<WPARAM>(MOST_CHARACTERS)
                             ? MOST_CHARACTERS
                             : static_cast<int>(wParam);
        static_cast<EditControl*>(w)->limit = most;
        // A reader says how much the field takes.
        w->setAccessibleDescription(QStringLiteral("At most %1 characters").arg(most));
      }
      return 0;
    case WM_SETFONT: {
      auto* font = reinterpret_cast<HFONT>(wParam);
      w->setFont(font ? font->font : QApplication::font());
      w->update();
      return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP: {
      if (c->kind != ControlKind::Button && c->kind != ControlKind::ImageButton) return 0;
      auto* button = static_cast<QAbstractButton*>(w);
      const bool down = message == WM_LBUTTONDOWN;
      // A repeated down or up stops here, so the trace records changes only. setDown alters just
      // the look: it emits no click, so no WM_COMMAND is posted.
      if (button->isDown() == down) return 0;
      button->setDown(down);
      platform::trace("button", {GetWindowText(window->dialog), std::to_string(c->rec->id),
                                 down ? "down" : "up"});
      return 0;
    }
    default:
      return 0;
  }
}

// The visible dialog with the highest shownOrder, or null when none is visible. It follows the
// order of ShowWindow calls, not what the desktop has activated.
HWND activeDialog() {
  const Dialog* best = nullptr;
  for (const auto& d : dialogs) {
    if (d->widget && d->widget->isVisible() && (!best || d->shownOrder > best->shownOrder)) {
      best = d.get();
    }
  }
  return best ? best->rec.get() : nullptr;
}

// Covers all dialogs, not just the one exposed. The traced flag stays set, so hiding and showing a
// dialog again adds no second line.
void traceShownDialogs() {
  for (auto& d : dialogs) {
    if (d->traced || !d->widget || !d->widget->isVisible()) continue;
    d->traced = true;
    platform::trace("shown", traceFields(*d));
  }
}

bool destroyDialog(HWND window) {
  const auto found = std::find_if(dialogs.begin(), dialogs.end(),
                                  [window](const auto& d) { return d->rec.get() == window; });
  if (found == dialogs.end()) return false;
  Dialog& d = **found;
  if (d.traced && d.widget) {
    // The texts are read from the widgets, so this must come before they are deleted. A dialog
    // that never got its "shown" line gets no "closed" line.
    std::vector<std::string> fields = traceFields(d);
    platform::trace("closed", std::move(fields));
  }
  for (Control& c : d.controls) {
    forgetWindow(c.rec.get());
    forgetContext(c.rec.get());
  }
  forgetWindow(window);
  forgetContext(window);
  // Deleting the window deletes its child controls too. The records go last, with the erase,
  // because the widgets hold their addresses; after that d and every handle of this dialog are
  // invalid.
  delete d.widget.data();
  dialogs.erase(found);
  return true;
}

// Clears whatever the program left open, newest first, without "closed" lines in the trace.
// Widgets are again deleted before their records.
void resetDialogs() {
  while (!dialogs.empty()) {
    Dialog& d = *dialogs.back();
    for (Control& c : d.controls) forgetContext(c.rec.get());
    forgetContext(d.rec.get());
    delete d.widget.data();
    dialogs.pop_back();
  }
  // The next run numbers its shows from 1 again.
  showCount = 0;
}

}  // namespace platform::detail
