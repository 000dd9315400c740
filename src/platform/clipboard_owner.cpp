// Asking the X clipboard's owner for its list of formats on a connection of
// our own, so that an owner that never answers costs a bounded wait instead
// of the toolkit's many seconds.
#include "platform/clipboard_owner.h"

#include <poll.h>
#include <xcb/xcb.h>

#include <QClipboard>
#include <QGuiApplication>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace platform::detail {
namespace {

// The zero passed as only_if_exists makes the server create an atom it does not know yet, so
// XCB_ATOM_NONE here means the request itself failed. The reply comes from malloc, hence std::free
// as its deleter.
xcb_atom_t atomNamed(xcb_connection_t* connection, const char* name) {
  const xcb_intern_atom_cookie_t cookie =
      xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
  std::unique_ptr<xcb_intern_atom_reply_t, void (*)(void*)> reply(
      xcb_intern_atom_reply(connection, cookie, nullptr), std::free);
  return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// Counts the number down while stepping through the screens: for 1 the first pass leaves it at 0
// and the second pass returns the second screen. A number past the last screen, or a negative one,
// ends in nullptr.
xcb_screen_t* screenOf(xcb_connection_t* connection, int number) {
  xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection));
  for (; it.rem > 0; --number, xcb_screen_next(&it)) {
    if (number == 0) return it.data;
  }
  return nullptr;
}

}  // namespace

OwnerAnswer askClipboardOwner(int waitMs) {
  if (QGuiApplication::platformName() != QStringLiteral("xcb")) return OwnerAnswer::Unknown;
  // Our own clipboard is answered inside the toolkit, without the display.
  if (QClipboard* clipboard = QGuiApplication::clipboard();
      clipboard && clipboard->ownsClipboard()) {
    return OwnerAnswer::Answered;
  }
  int screenNumber = 0;
  std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t*)> connection(
      xcb_connect(nullptr, &screenNumber), xcb_disconnect);
  xcb_connection_t* c = connection.get();
  // xcb_connect returns an object even when it fails, and that object must be disconnected too;
  // the unique_ptr does so on each return below.
  if (xcb_connection_has_error(c)) return OwnerAnswer::Unknown;
  const xcb_atom_t selection = atomNamed(c, "CLIPBOARD");
  const xcb_atom_t targets = atomNamed(c, "TARGETS");
  // Names the place on our window where the owner would put its list. The list is not read: the
  // notification alone settles the answer.
  const xcb_atom_t property = atomNamed(c, "LINKDEX_CLIPBOARD_PROBE");
  xcb_screen_t* screen = screenOf(c, screenNumber);
  if (selection == XCB_ATOM_NONE || targets == XCB_ATOM_NONE || property == XCB_ATOM_NONE ||
      screen == nullptr) {
    return OwnerAnswer::Unknown;
  }
  std::unique_ptr<xcb_get_selection_owner_reply_t, void (*)(void*)> owner(
      xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr), std::free);
  if (!owner) return OwnerAnswer::Unknown;
  if (owner->owner == XCB_WINDOW_NONE) return OwnerAnswer::NoOwner;

  const xcb_window_t window = xcb_generate_id(c);
  // The request needs a window to answer to. This one is never mapped, and the server drops it
  // when the connection closes.
  xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
                    XCB_WINDOW_CLASS_INPUT_ONLY, screen->root_visual, 0, nullptr);
  xcb_convert_selection(c, window, selection, targets, property, XCB_CURRENT_TIME);
  // Requests sit in xcb's buffer until flushed; without this the loop could wait for an answer to
  // a question not yet sent.
  xcb_flush(c);

  using Clock = std::chrono::steady_clock;
  // Fixed once, so unrelated events cannot stretch the wait: with waitMs 300, an event after 100
  // ms leaves 200.
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(waitMs);
  for (;;) {
    // Empties xcb's own queue before sleeping, since an event already read from the socket would
    // not wake poll.
    while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
      // The top bit marks an event sent by another client, as a selection answer is: 159 & 0x7f
      // gives 31, the notification's code.
      const bool answer = (event->response_type & 0x7f) == XCB_SELECTION_NOTIFY;
      std::free(event);
      // Any answer counts, a refusal too: the owner is there.
      if (answer) return OwnerAnswer::Answered;
    }
    if (xcb_connection_has_error(c)) return OwnerAnswer::Unknown;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return OwnerAnswer::Silent;
    // The result of poll is not needed: after a timeout, a signal or new data the loop looks at
    // the queue, the connection and the clock again.
    pollfd wait{xcb_get_file_descriptor(c), POLLIN, 0};
    ::poll(&wait, 1, static_cast<int>(left));
  }
}

}  // namespace platform::detail
