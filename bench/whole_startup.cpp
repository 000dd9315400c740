// Whole-process start-up seen from the X server: for each program, the time
// from fork to the first drawing in its first box, and in its main window
// once the box has been answered with Return (through XTEST, in the server,
// so no helper process is timed). LinkDex and the bare application run in
// turn, in a random order each round, each from an empty folder.
//
//   whole_startup ROUNDS LINKDEX BARE_STARTUP   (DISPLAY names the server)
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/damage.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A launch adds to box and main together or to neither, so equal indexes belong to the same
// launch. Times are milliseconds from just before the fork.
struct Program {
  const char* label;
  std::string path;
  std::string boxTitle, mainTitle;
  std::vector<double> box, main;
};

// Set once in main before the first launch and read by the helpers without a check. damageEvent is
// the first event number the server gave the DAMAGE extension, so it is known only at run time.
xcb_connection_t* connection;
xcb_window_t root;
xcb_atom_t netWmName, utf8String;
xcb_keycode_t returnKey;
int damageEvent;

// The 0 asks the server to create a name it does not know yet, so the ids hold even before a
// program has used them.
xcb_atom_t atom(const char* name) {
  auto* reply = xcb_intern_atom_reply(
      connection, xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr);
  const xcb_atom_t a = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
  std::free(reply);
  return a;
}

// A property that is absent or of another type comes back empty, which moves the loop on from the
// UTF-8 title to the older WM_NAME. The 256 counts four-byte units, so up to 1024 bytes are read.
std::string titleOf(xcb_window_t window) {
  for (const auto& [property, type] :
       {std::pair{netWmName, utf8String},
        std::pair<xcb_atom_t, xcb_atom_t>{XCB_ATOM_WM_NAME, XCB_ATOM_STRING}}) {
    auto* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, property, type, 0, 256), nullptr);
    std::string title;
    if (reply) {
      // The value has no terminating zero, so its length must be passed.
      title.assign(static_cast<const char*>(xcb_get_property_value(reply)),
                   xcb_get_property_value_length(reply));
    }
    std::free(reply);
    if (!title.empty()) return title;
  }
  return {};
}

// The reply is one flat table with keysyms_per_keycode entries for each key, so dividing the index
// gives the key: with 7 per key and a min_keycode of 8, index 196 is key 8 + 28 = 36. The result
// is 0 when no key has the keysym; main stops on that.
xcb_keycode_t keycodeOf(xcb_keysym_t keysym) {
  const xcb_setup_t* setup = xcb_get_setup(connection);
  const int count = setup->max_keycode - setup->min_keycode + 1;
  auto* reply = xcb_get_keyboard_mapping_reply(
      connection, xcb_get_keyboard_mapping(connection, setup->min_keycode, count), nullptr);
  xcb_keycode_t found = 0;
  if (reply) {
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(reply);
    for (int i = 0; i < count * reply->keysyms_per_keycode && found == 0; ++i) {
      if (syms[i] == keysym) found = setup->min_keycode + i / reply->keysyms_per_keycode;
    }
  }
  std::free(reply);
  return found;
}

// The server sends the faked key to the focus window, so the focus request must go first. Without
// the flush the requests could stay in the client's buffer while awaitDrawn merely polls.
void pressReturn(xcb_window_t window) {
  xcb_set_input_focus(connection, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
  xcb_test_fake_input(connection, XCB_KEY_PRESS, returnKey, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
  xcb_test_fake_input(connection, XCB_KEY_RELEASE, returnKey, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
  xcb_flush(connection);
}

double msSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Waits for the next map of a top-level window titled title and then for
// the first drawing inside it (the root window's damage); 0 on timeout.
// Every half second without it, again is called (to repeat a key press).
xcb_window_t awaitDrawn(const std::string& title, Clock::time_point deadline,
                        const std::function<void()>& again = {}) {
  auto lastTry = Clock::now();
  xcb_window_t window = 0;
  xcb_rectangle_t rect{};
  while (Clock::now() < deadline) {
    // The queue is emptied before sleeping in poll, because waiting for a reply can already have
    // moved events off the socket, where poll would not see them.
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
      // The mask drops the bit that marks events sent by other clients. Errors of unchecked
      // requests arrive here as type 0 and fall through to the free.
      const int type = event->response_type & 0x7f;
      if (type == XCB_MAP_NOTIFY && window == 0) {
        const xcb_window_t mapped = reinterpret_cast<xcb_map_notify_event_t*>(event)->window;
        if (titleOf(mapped) == title) {
          auto* geometry =
              xcb_get_geometry_reply(connection, xcb_get_geometry(connection, mapped), nullptr);
          if (geometry) {
            window = mapped;
            // Maps are reported for direct children of the root, so x and y are root coordinates,
            // like the damage areas they are compared with.
            rect = {geometry->x, geometry->y, geometry->width, geometry->height};
          }
          std::free(geometry);
        }
      } else if (type == damageEvent + XCB_DAMAGE_NOTIFY && window != 0) {
        const auto& area = reinterpret_cast<xcb_damage_notify_event_t*>(event)->area;
        // Touching edges do not count: for a window at x 100 and 400 wide, damage starting at x
        // 500 fails 500 < 500.
        const bool inside = area.x < rect.x + rect.width && rect.x < area.x + area.width &&
                            area.y < rect.y + rect.height && rect.y < area.y + area.height;
        if (inside) {
          std::free(event);
          return window;
        }
      }
      std::free(event);
    }
    if (again && Clock::now() - lastTry > std::chrono::milliseconds(500)) {
      again();
      lastTry = Clock::now();
    }
    // The 50 ms limit brings the loop back to the deadline and the repeat even when no event
    // comes.
    pollfd fd{xcb_get_file_descriptor(connection), POLLIN, 0};
    ::poll(&fd, 1, 50);
  }
  return 0;
}

// Returns true only if both windows were drawn in time. Either way the program is killed and
// reaped, and a round trip to the server fetches its remaining events so that they can be thrown
// away.
bool launch(Program& program, const fs::path& folder) {
  fs::remove_all(folder);
  fs::create_directories(folder);
  // Taken after the folder is prepared, so that work is not timed.
  const Clock::time_point start = Clock::now();
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(folder.c_str()) != 0) _exit(127);
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    ::dup2(null, 2);
    ::execl(program.path.c_str(), program.path.c_str(), static_cast<char*>(nullptr));
    // Leaves without flushing stdio buffers copied from the parent. A failed exec shows up in the
    // parent as a timeout.
    _exit(127);
  }
  // One limit covers both windows: if the box takes 5 seconds, 15 remain for the main window.
  const auto deadline = start + std::chrono::seconds(20);
  bool ok = false;
  if (const xcb_window_t box = awaitDrawn(program.boxTitle, deadline)) {
    const double boxMs = msSince(start);
    pressReturn(box);
    if (awaitDrawn(program.mainTitle, deadline, [box] { pressReturn(box); }) != 0) {
      program.box.push_back(boxMs);
      program.main.push_back(msSince(start));
      ok = true;
    }
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  // Events of the ended program are not the next one's.
  free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
  while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) std::free(event);
  return ok;
}

// Sorts its own copy, so the caller's launch order stays. Needs at least one value; 1, 2, 3, 4
// give (2 + 3) / 2 = 2.5.
double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void report(const char* what, const std::vector<double>& v) {
  std::printf("  %-28s median %7.2f  range %7.2f - %7.2f\n", what, median(v),
              *std::min_element(v.begin(), v.end()), *std::max_element(v.begin(), v.end()));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s ROUNDS LINKDEX BARE_STARTUP\n", argv[0]);
    return 2;
  }
  const int rounds = std::atoi(argv[1]);
  connection = xcb_connect(nullptr, nullptr);
  // xcb_connect returns an object even on failure, so the error state is tested instead of a null
  // pointer.
  if (xcb_connection_has_error(connection)) {
    std::fprintf(stderr, "%s: cannot connect to the display\n", argv[0]);
    return 1;
  }
  root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
  const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
  xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &mask);
  netWmName = atom("_NET_WM_NAME");
  utf8String = atom("UTF8_STRING");
  returnKey = keycodeOf(0xff0d);
  const xcb_query_extension_reply_t* damage = xcb_get_extension_data(connection, &xcb_damage_id);
  if (!damage || !damage->present) return 1;
  damageEvent = damage->first_event;
  // The extension expects the version exchange before its other requests; the answer itself is not
  // used.
  free(xcb_damage_query_version_reply(connection, xcb_damage_query_version(connection, 1, 1),
                                      nullptr));
  // Damage on the root includes drawing in its child windows. Raw rectangles are reported as they
  // are drawn, with no need to clear earlier damage first.
  xcb_damage_create(connection, xcb_generate_id(connection), root,
                    XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
  if (returnKey == 0) return 1;

  // The paths are made absolute because the child changes folder before exec. Titles must match
  // exactly.
  Program linkdex{"linkdex",
                  fs::absolute(argv[2]).string(),
                  "LinkDex v3.3 [a WWW collection]",
                  "LinkDex v3.3",
                  {},
                  {}};
  Program bare{"bare", fs::absolute(argv[3]).string(), "Bare about", "Bare window", {}, {}};
  const fs::path folder = fs::temp_directory_path() / ("whole_startup_" + std::to_string(getpid()));
  std::mt19937 random(std::random_device{}());
  std::vector<double> boxRatio, mainRatio;
  // One warm-up launch each: the first start pays for the page cache.
  launch(linkdex, folder);
  launch(bare, folder);
  linkdex.box.clear(), linkdex.main.clear(), bare.box.clear(), bare.main.clear();
  for (int round = 0; round < rounds; ++round) {
    Program* order[] = {&linkdex, &bare};
    if (random() & 1) std::swap(order[0], order[1]);
    const std::size_t before = linkdex.box.size() + bare.box.size();
    for (Program* p : order) launch(*p, folder);
    // A successful launch adds one box time, so a good round raises the sum by 2, say from 6 to 8.
    // Checking first ensures that the back() values below belong to this round.
    if (linkdex.box.size() + bare.box.size() != before + 2) {
      std::fprintf(stderr, "round %d: a launch did not reach its main window\n", round);
      return 1;
    }
    // Dividing within a round compares launches made close together, so slow drift of the machine
    // largely cancels out.
    boxRatio.push_back(linkdex.box.back() / bare.box.back());
    mainRatio.push_back(linkdex.main.back() / bare.main.back());
  }
  fs::remove_all(folder);
  std::printf("%d rounds, ms from fork to the first drawing in the window\n", rounds);
  report("linkdex: About box", linkdex.box);
  report("bare: its box", bare.box);
  report("linkdex: main window", linkdex.main);
  report("bare: its main window", bare.main);
  std::printf("ratios within a round, linkdex / bare\n");
  report("launch -> About box", boxRatio);
  report("launch -> main window", mainRatio);
  return 0;
}
