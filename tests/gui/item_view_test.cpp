// The item view on real widgets: each image button shows the pixels of its
// up picture, and of its pressed picture while it is held down.
#include "entries/item_view.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QTest>
#include <QTimer>
#include <functional>
#include <string>

#include "core/index_store.h"
#include "core/resets.h"
#include "platform/controls.h"
#include "platform/gdi.h"
#include "platform/internal.h"
#include "platform/messages.h"
#include "platform/testing.h"
#include "platform/window.h"
#include "shell/startup.h"
#include "state/app_state.h"

namespace {

class ItemViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::resetSeams();
    platform::seams().instantClock = true;
    platform::seams().silent = true;
    platform::seams().manualTimers = true;
    platform::detail::resetMessages();
    resetAllState();
    app.mainWindow = createMainWindow("Main", 0, 0, 1024, 600);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(platform::detail::widgetOf(app.mainWindow)));
    app.windowWidth = 1024;
    app.commandName = "View Item";
    loadBitmaps();
    initStore(16 * 1024 * 1024);
    for (int i = 1; i <= 3; ++i) {
      ASSERT_TRUE(appendEntry(IndexKind::Web, makeEntry("Site " + std::to_string(i), "a", "w")));
    }
  }
  void TearDown() override {
    for (auto& table : app.itemBitmaps) {
      for (HBITMAP& bitmap : table) DeleteObject(bitmap);
    }
    DeleteObject(app.toolbarBitmap);
    resetAllState();
    platform::detail::resetWindows();
    platform::detail::resetMessages();
    platform::detail::resetDrawing();
    platform::resetSeams();
  }
  // Opens the item view on item 2 and hands its dialog to look once it is
  // up; look leaves by EXIT, so that the dialog never waits.
  static void lookAtItemView(const std::function<void(HWND dialog)>& look) {
    bool looked = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
      HWND dialog = platform::detail::activeDialog();
      if (!dialog) return;
      poll.stop();
      looked = true;
      look(dialog);
    });
    poll.start(5);
    {
      BorrowedEntries borrowed(IndexKind::Web);
      showItemDialog("2");
    }
    EXPECT_TRUE(looked);
  }
};

QWidget* control(HWND dialog, int id) { return platform::detail::widgetOf(GetDlgItem(dialog, id)); }

// The pixels of one control as its dialog shows it.
QImage grabControl(HWND dialog, int id) {
  return platform::detail::widgetOf(dialog)
      ->grab()
      .toImage()
      .convertToFormat(QImage::Format_RGB32)
      .copy(control(dialog, id)->geometry());
}

QImage picture(const char* name) {
  HBITMAP bitmap = LoadBitmap(name);
  const QImage image = bitmap->image.convertToFormat(QImage::Format_RGB32);
  DeleteObject(bitmap);
  return image;
}

TEST_F(ItemViewTest, ImageButtonsShowTheirUpAndPressedPictures) {
  const struct {
    int id;
    const char* up;
    const char* pressed;
  } buttons[] = {
      {1007, "BITMAP_10", "BITMAP_9"},
      {1008, "BITMAP_8", "BITMAP_7"},
      {1009, "BITMAP_6", "BITMAP_5"},
      {1010, "BITMAP_4", "BITMAP_3"},
  };
  lookAtItemView([&](HWND dialog) {
    // The pictures themselves, without the focus frame: once the dialog has
    // the keys, nothing takes them back.
    EXPECT_TRUE(QTest::qWaitForWindowActive(platform::detail::widgetOf(dialog)));
    if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
    for (const auto& b : buttons) {
      SCOPED_TRACE(b.id);
      const QImage up = picture(b.up);
      const QImage pressed = picture(b.pressed);
      ASSERT_EQ(up.size(), QSize(64, 40));
      ASSERT_NE(up, pressed);
      EXPECT_EQ(grabControl(dialog, b.id), up);
      SendMessage(GetDlgItem(dialog, b.id), WM_LBUTTONDOWN, 0, 0);
      EXPECT_EQ(grabControl(dialog, b.id), pressed);
      SendMessage(GetDlgItem(dialog, b.id), WM_LBUTTONUP, 0, 0);
      EXPECT_EQ(grabControl(dialog, b.id), up);
    }
    QTest::mouseClick(control(dialog, 1010), Qt::LeftButton);
  });
  EXPECT_EQ(platform::detail::activeDialog(), nullptr);
}

// The picture buttons are reached by Tab with the focus seen on them, and a
// screen reader reads each by name.
TEST_F(ItemViewTest, PictureButtonsShowTheFocusAndReadByName) {
  const struct {
    int id;
    const char* up;
    const char* name;
  } buttons[] = {
      {1007, "BITMAP_10", "PREV"},
      {1008, "BITMAP_8", "NEXT"},
      {1009, "BITMAP_6", "GOTO"},
      {1010, "BITMAP_4", "EXIT"},
  };
  lookAtItemView([&](HWND dialog) {
    auto button = [&](int id) { return control(dialog, id); };
    auto grabButton = [&](int id) { return grabControl(dialog, id); };
    for (const auto& b : buttons) {
      SCOPED_TRACE(b.id);
      QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(button(b.id));
      if (!iface) {
        ADD_FAILURE() << "no accessible interface";
        continue;
      }
      EXPECT_EQ(iface->role(), QAccessible::Button);
      EXPECT_EQ(iface->text(QAccessible::Name), b.name);
      EXPECT_FALSE(iface->text(QAccessible::Description).isEmpty());
    }
    // Failures below still leave by EXIT, so that the dialog never waits.
    EXPECT_TRUE(QTest::qWaitForWindowActive(platform::detail::widgetOf(dialog)));
    EXPECT_TRUE(button(1010)->hasFocus()) << "EXIT has the keys first";
    EXPECT_NE(grabButton(1010), picture("BITMAP_4")) << "and shows it";
    EXPECT_EQ(grabButton(1007), picture("BITMAP_10"));
    QTest::keyClick(button(1010), Qt::Key_Tab);
    EXPECT_TRUE(button(1007)->hasFocus()) << "Tab goes round to PREV";
    EXPECT_NE(grabButton(1007), picture("BITMAP_10"));
    EXPECT_EQ(grabButton(1010), picture("BITMAP_4"));
    QTest::mouseClick(button(1010), Qt::LeftButton);
  });
}

}  // namespace
