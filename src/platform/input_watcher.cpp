// The watcher of the whole application's input: which mouse buttons are held,
// and the Alt keys and right button of the dialogs from control tables, which
// become messages in the program's queue.
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>

#include "core/ansi.h"
#include "platform/internal.h"
#include "platform/messages.h"

namespace {

LPARAM pointParam(QPoint p) {
  return static_cast<LPARAM>((static_cast<unsigned>(p.y() & 0xffff) << 16) |
                             static_cast<unsigned>(p.x() & 0xffff));
}

// The character an Alt+key press stands for, or -1. A letter comes from its
// key and Shift, the same on every keyboard layout Qt reports.
int sysCharOf(const QKeyEvent* e) {
  const int key = e->key();
  const bool shift = (e->modifiers() & Qt::ShiftModifier) != 0;
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return (shift ? 'A' : 'a') + (key - Qt::Key_A);
  const QString text = e->text();
  if (!text.isEmpty() && text.at(0).isPrint()) return unicodeToAnsi(text.toUcs4().value(0));
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return '0' + (key - Qt::Key_0);
  return -1;
}

// Sees every event first: which mouse buttons are held, anywhere; and the
// Alt keys and right button of the dialogs, which become messages.
class InputWatcher : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* target, QEvent* e) override {
    switch (e->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick: {
        auto* me = static_cast<QMouseEvent*>(e);
        platform::detail::noteMouseButton(me->button(), true);
        if (me->button() == Qt::RightButton && e->type() == QEvent::MouseButtonPress) {
          return rightPress(target, me);
        }
        return false;
      }
      case QEvent::MouseButtonRelease:
        platform::detail::noteMouseButton(static_cast<QMouseEvent*>(e)->button(), false);
        return false;
      case QEvent::KeyPress:
        return altKey(target, static_cast<QKeyEvent*>(e));
      default:
        return false;
    }
  }

 private:
  static bool rightPress(QObject* target, QMouseEvent* e) {
    auto* widget = qobject_cast<QWidget*>(target);
    HWND handle = widget ? platform::detail::dialogHandleOf(widget) : nullptr;
    if (!handle) return false;
    const QPoint at = handle->widget->mapFromGlobal(e->globalPosition().toPoint());
    PostMessage(handle, WM_RBUTTONDOWN, 0, pointParam(at));
    return true;
  }

  static bool altKey(QObject* target, QKeyEvent* e) {
    auto* widget = qobject_cast<QWidget*>(target);
    if (!widget) return false;
    HWND dialog = platform::detail::dialogHandleOf(widget->window());
    if (!dialog || dialog->dialog) return false;
    const auto mods = e->modifiers();
    if (!(mods & Qt::AltModifier) || (mods & (Qt::ControlModifier | Qt::MetaModifier))) {
      return false;
    }
    if (e->key() == Qt::Key_F4) {
      PostMessage(dialog, WM_SYSKEYDOWN, VK_F4, 0);
      return true;
    }
    const int code = sysCharOf(e);
    if (code < 0) return false;
    PostMessage(dialog, WM_SYSCHAR, static_cast<WPARAM>(code), 0);
    return true;
  }
};

QPointer<InputWatcher> watcher;

}  // namespace

namespace platform::detail {

void watchInput() {
  if (watcher || !QCoreApplication::instance()) return;
  watcher = new InputWatcher(QCoreApplication::instance());
  QCoreApplication::instance()->installEventFilter(watcher);
}

}  // namespace platform::detail
