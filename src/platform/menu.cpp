// Menus on Qt: the menu bar built from a resource table, check marks that
// only the program sets, highlight reports to the hook and choice pop-ups.
#include "platform/menu.h"

#include <QAction>
#include <QApplication>
#include <QFontMetrics>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QToolButton>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/internal.h"
#include "platform/messages.h"
#include "platform/names.h"
#include "platform/testing.h"

namespace {

// Popup titles have no command id; the hook still hears about them with an
// id that no string uses, so the message line shows nothing.
constexpr UINT POPUP_TITLE_ID_BASE = 0xF000;

struct ItemState {
  std::vector<QPointer<QAction>> actions;
  bool checked = false;
};

}  // namespace

struct MenuRec {
  QPointer<QMenuBar> bar;  // LoadMenu
  QPointer<QMenu> popup;   // CreatePopupMenu
  HWND window = nullptr;   // where commands and highlights go
  std::map<UINT, ItemState> items;
  std::vector<std::string> lines;  // choice lines as appended
};

namespace {

using platform::detail::qs;

// Every menu still alive, so a run that ends without the program's own
// clean-up leaves nothing behind.
std::set<MenuRec*> liveMenus;

void showMark(ItemState& state) {
  for (auto& action : state.actions) {
    if (!action) continue;
    action->setCheckable(state.checked);
    action->setChecked(state.checked);
  }
}

void reportHighlight(MenuRec* menu, UINT id) {
  if (menu->window != nullptr) platform::detail::callHook(menu->window, WM_MENUSELECT, id, 0);
}

QAction* addCommand(MenuRec* menu, QMenu* into, const MenuTemplateItem& row) {
  QAction* action = into->addAction(qs(row.text));
  const UINT id = row.id;
  ItemState& state = menu->items[id];
  state.actions.push_back(action);
  if ((row.flags & MF_CHECKED) != 0) state.checked = true;
  QObject::connect(action, &QAction::triggered, action, [menu, id] {
    // Qt flips a checkable item on a click; the program sets marks itself.
    showMark(menu->items[id]);
    PostMessage(menu->window, WM_COMMAND, id, 0);
  });
  return action;
}

// Reports highlights inside one popup; popupIndex names its submenus.
void watchPopup(MenuRec* menu, QMenu* popup) {
  QObject::connect(popup, &QMenu::hovered, popup, [menu](QAction* action) {
    if (action->isSeparator()) return;
    if (QMenu* sub = action->menu()) {
      reportHighlight(menu, sub->property(platform::names::POPUP_ID).toUInt());
      return;
    }
    const QVariant id = action->property(platform::names::LINKDEX_ID);
    if (id.isValid()) reportHighlight(menu, id.toUInt());
  });
}

}  // namespace

HMENU LoadMenu(const MenuTemplate& resource) {
  auto* menu = new MenuRec;
  liveMenus.insert(menu);
  menu->bar = new QMenuBar;
  // The popup each level's rows go into; index 0 is the bar itself.
  std::vector<QMenu*> open;
  QMenu* helpPopup = nullptr;
  UINT popupCount = 0;

  for (int i = 0; i < resource.count; ++i) {
    const MenuTemplateItem& row = resource.items[i];
    const int level = row.level < 0 ? 0 : row.level;
    if (open.size() > static_cast<std::size_t>(level)) open.resize(static_cast<std::size_t>(level));
    QMenu* parent = open.empty() ? nullptr : open.back();
    if (level > 0 && parent == nullptr) continue;  // a row with no popup above it

    const std::string_view text = row.text != nullptr ? row.text : "";
    if ((row.flags & MF_POPUP) != 0) {
      QMenu* popup = parent != nullptr ? parent->addMenu(qs(text)) : new QMenu(qs(text), menu->bar);
      popup->setProperty(platform::names::POPUP_ID, POPUP_TITLE_ID_BASE + popupCount++);
      watchPopup(menu, popup);
      if (parent == nullptr) {
        // A menu closing is reported with id 0.
        QObject::connect(popup, &QMenu::aboutToHide, popup, [menu] { reportHighlight(menu, 0); });
        if ((row.flags & MF_HELP) != 0 && helpPopup == nullptr) {
          helpPopup = popup;
        } else {
          menu->bar->addMenu(popup);
        }
      }
      open.push_back(popup);
      continue;
    }
    if (parent == nullptr) continue;  // the bar holds popups only
    if (text.empty() && row.id == 0) {
      parent->addSeparator();
      continue;
    }
    QAction* action = addCommand(menu, parent, row);
    action->setProperty(platform::names::LINKDEX_ID, row.id);
  }
  for (auto& [id, state] : menu->items) showMark(state);

  if (helpPopup != nullptr) {
    // The help popup stands at the right end of the bar; a tool button keeps
    // its access letter (Alt+H) working there.
    auto* button = new QToolButton(menu->bar);
    button->setObjectName("helpMenuButton");
    button->setText(helpPopup->title());
    button->setAutoRaise(true);
    button->setPopupMode(QToolButton::InstantPopup);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setMenu(helpPopup);
    button->setFocusPolicy(Qt::NoFocus);
    // Look like the bar's other titles: no drop-down arrow, the same padding.
    button->setStyleSheet(
        QStringLiteral("QToolButton { border: none; padding: 1px 8px; }"
                       "QToolButton::menu-indicator { image: none; width: 0px; }"));
    menu->bar->setCornerWidget(button, Qt::TopRightCorner);
    QObject::connect(helpPopup, &QMenu::aboutToShow, button, [menu, helpPopup] {
      reportHighlight(menu, helpPopup->property(platform::names::POPUP_ID).toUInt());
    });
  }
  return menu;
}

void SetMenu(HWND window, HMENU menu) {
  if (menu == nullptr || !menu->bar) return;
  menu->window = window;
  platform::detail::attachMenuBar(window, menu->bar);
}

void DestroyMenu(HMENU menu) {
  if (menu == nullptr) return;
  liveMenus.erase(menu);
  delete menu->bar.data();
  delete menu->popup.data();
  delete menu;
}

void CheckMenuItem(HMENU menu, UINT id, UINT flags) {
  if (menu == nullptr) return;
  auto found = menu->items.find(id);
  if (found == menu->items.end()) return;
  found->second.checked = (flags & MF_CHECKED) != 0;
  showMark(found->second);
}

bool isMenuItemChecked(HMENU menu, UINT id) {
  if (menu == nullptr) return false;
  auto found = menu->items.find(id);
  if (found == menu->items.end()) return false;
  for (auto& action : found->second.actions) {
    if (action && action->isChecked()) return true;
  }
  return false;
}

HMENU CreatePopupMenu() {
  auto* menu = new MenuRec;
  liveMenus.insert(menu);
  menu->popup = new QMenu;
  menu->popup->setObjectName("choiceMenu");
  // Its lines are reported to the hook by their ids as they are highlighted,
  // and its closing with id 0, like the bar's items.
  QObject::connect(menu->popup, &QMenu::hovered, menu->popup, [menu](QAction* action) {
    if (!action->isSeparator()) reportHighlight(menu, action->data().toUInt());
  });
  QObject::connect(menu->popup, &QMenu::aboutToHide, menu->popup,
                   [menu] { reportHighlight(menu, 0); });
  return menu;
}

void AppendMenu(HMENU menu, UINT flags, UINT id, std::string_view text) {
  if (menu == nullptr || !menu->popup) return;
  menu->lines.emplace_back(text);
  if ((flags & MF_SEPARATOR) != 0) {
    menu->popup->addSeparator();
    return;
  }
  QAction* action = menu->popup->addAction(qs(text));
  action->setData(id);
}

int TrackPopupMenu(HMENU menu, UINT /*flags*/, int x, int y, HWND owner) {
  if (menu == nullptr || !menu->popup) return 0;
  menu->window = owner;
  int result = 0;
  int line = 0;  // the picked line's place from 1, whatever its id
  if (QAction* picked = menu->popup->exec(QPoint(x, y))) {
    result = picked->data().toInt();
    line = static_cast<int>(menu->popup->actions().indexOf(picked)) + 1;
  }

  std::string joined;
  for (std::size_t i = 0; i < menu->lines.size(); ++i) {
    if (i > 0) joined += '|';
    joined += menu->lines[i];
  }
  platform::trace("choice", {joined, std::to_string(line)});
  platform::detail::checkAbort();
  return result;
}

int dialogBaseUnitX() {
  const int width = QFontMetrics(QApplication::font()).averageCharWidth();
  return width > 0 ? width : 1;
}

int dialogBaseUnitY() {
  const int height = QFontMetrics(QApplication::font()).height();
  return height > 0 ? height : 1;
}

namespace platform::detail {
void resetMenus() {
  while (!liveMenus.empty()) DestroyMenu(*liveMenus.begin());
}
}  // namespace platform::detail
