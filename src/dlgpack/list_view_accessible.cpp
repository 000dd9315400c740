// The list viewer as a screen reader reads it: a read-only text of the rows
// on screen, never more of the file, with the caret at the start of the top
// row, the current line. Moving the view moves the caret, so the reader says
// the line that came to the top.
#include <QAccessible>
#include <QAccessibleWidget>
#include <QScrollBar>
#include <cstdint>

#include "dlgpack/list_view.h"
#include "platform/accessible.h"
#include "platform/testing.h"

namespace {

// The most of one row a reader is given.
constexpr std::int64_t READ_COLUMNS = 4096;

class ListViewAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
 public:
  explicit ListViewAccessible(ListView* view) : QAccessibleWidget(view, QAccessible::Document) {}

  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }
  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.readOnly = true;
    s.multiLine = true;
    return s;
  }
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name) return widget()->window()->windowTitle();
    if (t == QAccessible::Value) return shown();
    return QAccessibleWidget::text(t);
  }

  // The rows on screen, each from its first column, one per line; made
  // again only when the view has moved.
  const QString& shown() const {
    const auto* v = view();
    const Key key{v->top(), v->viewport()->height(), v->rows().size()};
    if (key == key_ && made_) return text_;
    text_.clear();
    std::int64_t row = v->top();
    for (int y = 0; y < v->viewport()->height() && row < v->rows().size(); y += v->rowHeight()) {
      if (!text_.isEmpty() || row != v->top()) text_ += QLatin1Char('\n');
      const std::u32string line = v->rows().text(row, 0, READ_COLUMNS);
      text_ += QString::fromUcs4(line.data(), static_cast<qsizetype>(line.size()));
      row = v->rows().next(row);
    }
    key_ = key;
    made_ = true;
    return text_;
  }
  // What a reader was last given, before the view moved.
  QString lastShown() const { return text_; }
  // The first line shown: the one the caret stands on.
  QString currentLine() const { return shown().section(QLatin1Char('\n'), 0, 0); }

  // Nothing can be selected or typed; the caret stays at the current line.
  void selection(int, int* start, int* end) const override { *start = *end = 0; }
  int selectionCount() const override { return 0; }
  void addSelection(int, int) override {}
  void removeSelection(int) override {}
  void setSelection(int, int, int) override {}
  int cursorPosition() const override { return 0; }
  // A reader that moves the caret to a later line brings that line to the top.
  void setCursorPosition(int position) override {
    const auto line = shown().left(position).count(QLatin1Char('\n'));
    if (line > 0) view()->scrollRows(line);
  }
  QString text(int start, int end) const override {
    const QString& all = shown();
    if (end < 0 || end > all.size()) end = static_cast<int>(all.size());
    if (start < 0 || start >= end) return {};
    return all.mid(start, end - start);
  }
  int characterCount() const override { return static_cast<int>(shown().size()); }
  QRect characterRect(int offset) const override {
    const QString before = shown().left(offset);
    const auto line = before.count(QLatin1Char('\n'));
    const auto column = before.size() - (before.lastIndexOf(QLatin1Char('\n')) + 1);
    const auto* v = view();
    const QPoint at(static_cast<int>((column - v->firstColumn()) * v->columnWidth()),
                    static_cast<int>(line * v->rowHeight()));
    return QRect(v->viewport()->mapToGlobal(at), QSize(v->columnWidth(), v->rowHeight()));
  }
  int offsetAtPoint(const QPoint& point) const override {
    const auto* v = view();
    const QPoint local = v->viewport()->mapFromGlobal(point);
    if (!v->viewport()->rect().contains(local)) return -1;
    const QString& all = shown();
    const int line = local.y() / v->rowHeight();
    qsizetype start = 0;
    for (int i = 0; i < line; ++i) {
      start = all.indexOf(QLatin1Char('\n'), start);
      if (start < 0) return -1;
      ++start;
    }
    qsizetype end = all.indexOf(QLatin1Char('\n'), start);
    if (end < 0) end = all.size();
    const qsizetype column = local.x() / v->columnWidth() + v->firstColumn();
    return static_cast<int>(std::min(start + column, end));
  }
  void scrollToSubstring(int, int) override {}
  QString attributes(int, int* start, int* end) const override {
    *start = 0;
    *end = characterCount();
    return {};
  }

 private:
  struct Key {
    std::int64_t top = -1;
    int height = -1;
    std::int64_t size = -1;
    bool operator==(const Key&) const = default;
  };
  ListView* view() const { return static_cast<ListView*>(widget()); }

  mutable QString text_;
  mutable Key key_;
  mutable bool made_ = false;
};

QAccessibleInterface* factory(const QString&, QObject* object) {
  auto* view = qobject_cast<ListView*>(object);
  return view ? new ListViewAccessible(view) : nullptr;
}

}  // namespace

void ListView::installAccessibility() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  QAccessible::installFactory(factory);
}

void ListView::rowsMoved() {
  if (top_ == announcedTop_ || !screenReaderListening()) return;
  announcedTop_ = top_;
  auto* iface = dynamic_cast<ListViewAccessible*>(QAccessible::queryAccessibleInterface(this));
  if (!iface) return;
  const QString before = iface->lastShown();
  const QString& after = iface->shown();
  platform::trace("spoken", {"line", iface->currentLine().toStdString()});
  QAccessibleTextUpdateEvent update(this, 0, before, after);
  QAccessible::updateAccessibility(&update);
  QAccessibleTextCursorEvent caret(this, 0);
  QAccessible::updateAccessibility(&caret);
}
