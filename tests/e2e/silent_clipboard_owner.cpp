// Takes the X clipboard and then never answers a request for it, as a hung
// program would. Prints "owning" once the clipboard is its own; runs until
// killed.
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main() {
  int screenNumber = 0;
  xcb_connection_t* c = xcb_connect(nullptr, &screenNumber);
  if (xcb_connection_has_error(c)) {
    std::fputs("silent_clipboard_owner: no X display\n", stderr);
    return 2;
  }
  xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
  for (; screenNumber > 0 && it.rem > 0; --screenNumber) xcb_screen_next(&it);
  const char name[] = "CLIPBOARD";
  xcb_intern_atom_reply_t* atom =
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::strlen(name), name), nullptr);
  if (atom == nullptr || it.rem == 0) return 2;
  const xcb_atom_t clipboard = atom->atom;
  std::free(atom);

  const xcb_window_t window = xcb_generate_id(c);
  xcb_create_window(c, XCB_COPY_FROM_PARENT, window, it.data->root, 0, 0, 1, 1, 0,
                    XCB_WINDOW_CLASS_INPUT_ONLY, it.data->root_visual, 0, nullptr);
  xcb_set_selection_owner(c, window, clipboard, XCB_CURRENT_TIME);
  xcb_get_selection_owner_reply_t* owner =
      xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, clipboard), nullptr);
  const bool owning = owner != nullptr && owner->owner == window;
  std::free(owner);
  if (!owning) {
    std::fputs("silent_clipboard_owner: could not take the clipboard\n", stderr);
    return 2;
  }
  std::puts("owning");
  std::fflush(stdout);
  // Every request is read and dropped: no SelectionNotify ever goes back.
  while (xcb_generic_event_t* event = xcb_wait_for_event(c)) std::free(event);
  xcb_disconnect(c);
  return 0;
}
