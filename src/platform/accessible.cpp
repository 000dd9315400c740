// The layer's parts as a screen reader reads them through Qt's accessibility:
// static texts as labels, the toolbar's picture buttons by the names the
// program gives them, and the status strip, drawn as pixels on the canvas,
// as a status bar whose panels are texts of their own.
#include "platform/accessible.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>
#include <QToolBar>
#include <QWidget>
#include <QWindow>
#include <vector>

#include "platform/control_widgets.h"
#include "platform/internal.h"
#include "platform/names.h"
#include "platform/testing.h"

namespace {

using platform::detail::qs;

// --- the toolbar ---

struct ToolbarSource {
  // Becomes null when the toolbar is destroyed, so a leftover entry no longer matches a button.
  // setToolbarDescriptions removes such entries on its next call.
  QPointer<QWidget> bar;
  std::function<ButtonDescription(int)> source;
};
std::vector<ToolbarSource> toolbarSources;

// Matches on the button's direct parent, so a button nested deeper in the bar finds no source. The
// result is then empty texts.
ButtonDescription describeButton(const QWidget* button, int command) {
  for (const ToolbarSource& s : toolbarSources) {
    if (s.bar && s.bar == button->parentWidget() && s.source) return s.source(command);
  }
  return {};
}

// A toolbar button: a picture only, so its name and description come from
// the program, asked at each reading.
class ToolbarButtonAccessible : public QAccessibleWidget {
 public:
  ToolbarButtonAccessible(QWidget* button, int command)
      : QAccessibleWidget(button, QAccessible::Button), command_(command) {}

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name) return qs(describeButton(widget(), command_).name);
    if (t == QAccessible::Description) return qs(describeButton(widget(), command_).description);
    return QAccessibleWidget::text(t);
  }
  // The press action is put first, ahead of those the base class offers, and doAction answers it
  // with a real click. The program thus sees the same signal as from the mouse, and Qt ignores it
  // on a disabled button.
  QStringList actionNames() const override {
    return QStringList{pressAction()} + QAccessibleWidget::actionNames();
  }
  void doAction(const QString& action) override {
    if (action == pressAction()) {
      if (auto* button = qobject_cast<QAbstractButton*>(widget())) button->click();
      return;
    }
    QAccessibleWidget::doAction(action);
  }

 private:
  int command_;
};

// --- static texts ---

class StaticAccessible : public QAccessibleWidget {
 public:
  explicit StaticAccessible(platform::detail::StaticControl* w)
      : QAccessibleWidget(w, QAccessible::StaticText) {}
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name) {
      // A name set through setAccessibleText wins over the visible text. Otherwise the control's
      // text is read without its access key marks.
      const QString own = widget()->accessibleName();
      if (!own.isEmpty()) return own;
      return platform::detail::withoutAccessMarks(
          static_cast<platform::detail::StaticControl*>(widget())->text);
    }
    return QAccessibleWidget::text(t);
  }
};

// --- the status strip ---

class StatusStrip;
// Declared ahead of its definition because the constructor and destructor of StatusStrip use the
// list.
extern std::vector<StatusStrip*> strips;

// A panel of the strip: its text is its name, what it is its description.
class PanelAccessible : public QAccessibleInterface {
 public:
  // Holds the panel's index rather than its address, since the panels sit in a vector that may
  // move them when it grows.
  PanelAccessible(StatusStrip* strip, int index) : strip_(strip), index_(index) {}
  bool isValid() const override;
  // A panel is not a QObject, so Qt cannot find its interface from an object. It is registered by
  // id instead, and events about it are built from the interface.
  QObject* object() const override { return nullptr; }
  QWindow* window() const override;
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QAccessibleInterface* parent() const override;
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QString text(QAccessible::Text t) const override;
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override;
  QAccessible::Role role() const override { return QAccessible::StaticText; }
  QAccessible::State state() const override {
    QAccessible::State s;
    s.readOnly = true;
    return s;
  }

 private:
  // Null once the strip is gone; the methods that need the strip test it before use.
  QPointer<StatusStrip> strip_;
  int index_;
};

// The strip itself, a status bar holding the panels.
class StripAccessible : public QAccessibleInterface {
 public:
  explicit StripAccessible(StatusStrip* strip) : strip_(strip) {}
  bool isValid() const override;
  QObject* object() const override { return nullptr; }
  QWindow* window() const override;
  QAccessibleInterface* childAt(int x, int y) const override;
  QAccessibleInterface* parent() const override;
  QAccessibleInterface* child(int index) const override;
  int childCount() const override;
  int indexOfChild(const QAccessibleInterface* child) const override;
  QString text(QAccessible::Text t) const override {
    return t == QAccessible::Name ? QStringLiteral("Status") : QString();
  }
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override;
  QAccessible::Role role() const override { return QAccessible::StatusBar; }
  QAccessible::State state() const override { return {}; }

 private:
  QPointer<StatusStrip> strip_;
};

// What the strip shows, kept as the program's own text and turned into Qt's
// only when a screen reader reads it. It lives as a child of the client area
// and takes its accessible parts with it.
class StatusStrip : public QObject {
 public:
  struct Panel {
    QString name;
    QRect area;
    std::string text;
    // Zero until a reader or an event first asks for the panel; afterwards the id under which Qt's
    // cache holds the interface.
    QAccessible::Id id = 0;
  };

  explicit StatusStrip(QWidget* client) : QObject(client), client_(client) {
    strips.push_back(this);
  }
  // The strip leaves the list first, so stripOf no longer finds it. The interfaces belong to Qt's
  // cache and are deleted through their ids, and an id of zero means none was built.
  ~StatusStrip() override {
    std::erase(strips, this);
    for (const Panel& p : panels) {
      if (p.id != 0) QAccessible::deleteAccessibleInterface(p.id);
    }
    if (stripId_ != 0) QAccessible::deleteAccessibleInterface(stripId_);
  }
  StatusStrip(const StatusStrip&) = delete;
  StatusStrip& operator=(const StatusStrip&) = delete;

  QWidget* client() const { return client_; }
  std::vector<Panel> panels;

  // Built on first request and then looked up by id, so repeated calls return the same interface.
  // indexOfChild relies on this when it compares addresses.
  QAccessibleInterface* strip() {
    if (stripId_ == 0)
      stripId_ = QAccessible::registerAccessibleInterface(new StripAccessible(this));
    return QAccessible::accessibleInterface(stripId_);
  }
  QAccessibleInterface* panel(int index) {
    if (index < 0 || index >= static_cast<int>(panels.size())) return nullptr;
    Panel& p = panels[static_cast<std::size_t>(index)];
    if (p.id == 0)
      p.id = QAccessible::registerAccessibleInterface(new PanelAccessible(this, index));
    return QAccessible::accessibleInterface(p.id);
  }
  // The smallest rectangle around all panels, in client pixels. With no panels it is a null
  // rectangle, which contains no point.
  QRect bounds() const {
    QRect r;
    for (const Panel& p : panels) r |= p.area;
    return r;
  }
  QRect onScreen(const QRect& area) const {
    return QRect(client_->mapToGlobal(area.topLeft()), area.size());
  }

 private:
  QWidget* client_;
  QAccessible::Id stripId_ = 0;
};

std::vector<StatusStrip*> strips;  // one for each client area that has a strip

// A null client matches nothing, because describeStatusPanels creates strips only for a real
// widget. Callers can therefore pass on a failed lookup.
StatusStrip* stripOf(const QWidget* client) {
  for (StatusStrip* s : strips) {
    if (s->client() == client) return s;
  }
  return nullptr;
}

bool PanelAccessible::isValid() const { return !strip_.isNull(); }
QWindow* PanelAccessible::window() const {
  return strip_ ? strip_->client()->window()->windowHandle() : nullptr;
}
QAccessibleInterface* PanelAccessible::parent() const { return strip_ ? strip_->strip() : nullptr; }
QString PanelAccessible::text(QAccessible::Text t) const {
  if (!strip_ || index_ >= static_cast<int>(strip_->panels.size())) return {};
  const StatusStrip::Panel& p = strip_->panels[static_cast<std::size_t>(index_)];
  // The changing text is given as both name and value, so a name change event leads the reader to
  // the new text. The fixed panel name serves as the description.
  if (t == QAccessible::Name || t == QAccessible::Value) return qs(p.text);
  if (t == QAccessible::Description) return p.name;
  return {};
}
QRect PanelAccessible::rect() const {
  if (!strip_ || index_ >= static_cast<int>(strip_->panels.size())) return {};
  return strip_->onScreen(strip_->panels[static_cast<std::size_t>(index_)].area);
}

bool StripAccessible::isValid() const { return !strip_.isNull(); }
QWindow* StripAccessible::window() const {
  return strip_ ? strip_->client()->window()->windowHandle() : nullptr;
}
QAccessibleInterface* StripAccessible::parent() const {
  // Asking Qt for the client's interface leads back to the factory below, so parent and child
  // links agree.
  return strip_ ? QAccessible::queryAccessibleInterface(strip_->client()) : nullptr;
}
QAccessibleInterface* StripAccessible::child(int index) const {
  return strip_ ? strip_->panel(index) : nullptr;
}
int StripAccessible::childCount() const {
  return strip_ ? static_cast<int>(strip_->panels.size()) : 0;
}
int StripAccessible::indexOfChild(const QAccessibleInterface* child) const {
  for (int i = 0; i < childCount(); ++i) {
    if (strip_->panel(i) == child) return i;
  }
  return -1;
}
QAccessibleInterface* StripAccessible::childAt(int x, int y) const {
  for (int i = 0; i < childCount(); ++i) {
    // Builds the panel's interface if needed. Both x, y and the panel's rectangle are in screen
    // coordinates, as onScreen has mapped the latter.
    QAccessibleInterface* p = strip_->panel(i);
    if (p->rect().contains(x, y)) return p;
  }
  return nullptr;
}
QRect StripAccessible::rect() const {
  return strip_ ? strip_->onScreen(strip_->bounds()) : QRect();
}

// The client area: its child widgets (the toolbar) and then the strip.
class ClientAccessible : public QAccessibleWidget {
 public:
  explicit ClientAccessible(QWidget* client) : QAccessibleWidget(client, QAccessible::Client) {}

  // The strip is not a widget, so the base class does not count it. It is added after the widgets:
  // with one toolbar, child 0 is the toolbar and child 1 the strip.
  int childCount() const override {
    return QAccessibleWidget::childCount() + (stripOf(widget()) ? 1 : 0);
  }
  QAccessibleInterface* child(int index) const override {
    const int widgets = QAccessibleWidget::childCount();
    if (index < widgets) return QAccessibleWidget::child(index);
    StatusStrip* strip = stripOf(widget());
    return index == widgets && strip ? strip->strip() : nullptr;
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    StatusStrip* strip = stripOf(widget());
    if (strip && child == strip->strip()) return QAccessibleWidget::childCount();
    return QAccessibleWidget::indexOfChild(child);
  }
  QAccessibleInterface* childAt(int x, int y) const override {
    // The strip is tried first because the base class knows only widgets and could not find it
    // under the point.
    if (StatusStrip* strip = stripOf(widget())) {
      QAccessibleInterface* bar = strip->strip();
      if (bar->rect().contains(x, y)) return bar;
    }
    return QAccessibleWidget::childAt(x, y);
  }
};

// Returning null leaves the object to Qt's other factories and its defaults, so only the cases
// below are changed.
QAccessibleInterface* factory(const QString& /*className*/, QObject* object) {
  auto* w = qobject_cast<QWidget*>(object);
  if (!w) return nullptr;
  if (auto* s = dynamic_cast<platform::detail::StaticControl*>(w)) return new StaticAccessible(s);
  if (w->objectName() == QLatin1String(platform::names::CLIENT_AREA)) {
    return new ClientAccessible(w);
  }
  // The windows read as a frame and as dialogs, not as bare panes.
  if (w->isWindow() && w == platform::detail::mainWidget()) {
    return new QAccessibleWidget(w, QAccessible::Window);
  }
  if (w->isWindow() && w->objectName() == QLatin1String(platform::names::CONTROL_DIALOG)) {
    return new QAccessibleWidget(w, QAccessible::Dialog);
  }
  const QVariant command = w->property("linkdexCommand");
  // Both the command property and a toolbar as parent are required, so a widget elsewhere that
  // carries the property keeps its usual reading.
  if (command.isValid() && qobject_cast<QToolBar*>(w->parentWidget())) {
    return new ToolbarButtonAccessible(w, command.toInt());
  }
  return nullptr;
}

}  // namespace

namespace platform::detail {

bool readerListening() { return platform::seams().screenReader || QAccessible::isActive(); }

void installAccessibility() {
  // The flag makes later calls do nothing, so the factory is installed only once.
  static bool installed = false;
  if (installed) return;
  installed = true;
  QAccessible::installFactory(factory);
}

}  // namespace platform::detail

bool screenReaderListening() { return platform::detail::readerListening(); }

void setAccessibleText(HWND control, std::string_view name, std::string_view description) {
  QWidget* w = platform::detail::widgetOf(control);
  if (!w) return;
  w->setAccessibleName(qs(name));
  w->setAccessibleDescription(qs(description));
}

void setToolbarDescriptions(HWND toolbar, std::function<ButtonDescription(int command)> source) {
  QWidget* bar = platform::detail::widgetOf(toolbar);
  if (!bar) return;
  // An earlier entry for the same bar has to go, since describeButton stops at the first match and
  // would keep asking the old source.
  std::erase_if(toolbarSources, [bar](const ToolbarSource& s) { return !s.bar || s.bar == bar; });
  toolbarSources.push_back(ToolbarSource{bar, std::move(source)});
}

void describeStatusPanels(HWND window, std::span<const StatusPanel> panels) {
  QWidget* client = platform::detail::clientWidget(window);
  if (!client) return;
  StatusStrip* strip = stripOf(client);
  if (!strip) strip = new StatusStrip(client);
  // The list only grows, so an index already held by a panel interface stays in range. If fewer
  // panels are described later, the remaining ones keep their old areas and texts.
  if (strip->panels.size() < panels.size()) strip->panels.resize(panels.size());
  for (std::size_t i = 0; i < panels.size(); ++i) {
    const RECT r = panels[i].area;
    StatusStrip::Panel& p = strip->panels[i];
    // The name is set once and kept, while the area is replaced on every call, as it moves with
    // the window's size.
    if (p.name.isEmpty()) p.name = qs(panels[i].name);
    // RECT excludes its right and bottom edges but a QRect made from two corners includes them. A
    // panel from left 0 to right 100 covers pixels 0 to 99 and is 100 wide.
    p.area = QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
  }
}

void setStatusPanelText(HWND window, int panel, std::string_view text, Announce how) {
  StatusStrip* strip = stripOf(platform::detail::clientWidget(window));
  if (!strip || panel < 0 || panel >= static_cast<int>(strip->panels.size())) return;
  StatusStrip::Panel& p = strip->panels[static_cast<std::size_t>(panel)];
  // Setting the same text again raises no event, so a repeated message is not announced twice in a
  // row.
  if (p.text == text) return;
  // Stored before anyone is checked for, so a screen reader that starts later, or asks about a
  // quiet panel, still reads the current text.
  p.text.assign(text);
  // Nobody listening: nothing more to do, and nothing is built.
  if (how == Announce::Quietly || !platform::detail::readerListening()) return;
  // Clearing a panel is never an alert, as there is nothing to speak; it is reported as a plain
  // name change.
  const bool alert = how == Announce::Alert && !text.empty();
  platform::trace("spoken", {alert ? "alert" : "name", std::string(text)});
  QAccessibleInterface* iface = strip->panel(panel);
  QAccessibleEvent changed(iface, QAccessible::NameChanged);
  QAccessible::updateAccessibility(&changed);
  // An alert follows the name change rather than replacing it, so the text is already marked as
  // changed when the alert is raised.
  if (alert) {
    QAccessibleEvent raised(iface, QAccessible::Alert);
    QAccessible::updateAccessibility(&raised);
  }
}
