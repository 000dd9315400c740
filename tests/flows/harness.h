// The scripted user: starts the real program in a fresh folder under Qt's
// offscreen platform and acts whenever the program waits for input, then
// lets a test read what the user saw and heard.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/testing.h"

class QWidget;
class QTimer;

namespace flow {

// run() returns this when the story ended while the program still ran.
constexpr int STILL_RUNNING = -100;

// n distinct 240-byte records, each followed by lineEnd.
std::string records(int n, const std::string& lineEnd = "\r\n");
// One record from its three fields, padded as the program pads them.
std::string record(const std::string& name, const std::string& address, const std::string& what);

class Story : public platform::User {
 public:
  Story();
  ~Story() override;
  Story(const Story&) = delete;
  Story& operator=(const Story&) = delete;

  // The start folder and its files.
  Story& file(const std::string& name, const std::string& bytes);
  std::string path(const std::string& name) const;
  std::string folder() const { return folder_; }

  // What the user does, in order. Steps at a message-loop wait:
  Story& press(char32_t character);            // a typed character
  Story& key(int qtKey, int qtModifiers = 0);  // any key, e.g. Qt::Key_Backspace
  Story& menu(unsigned id);                    // a menu item chosen
  Story& closeBox();                           // the window's close box
  Story& altF4();
  Story& rightClick();                            // right button on the client area
  Story& tick();                                  // one expiry of the program's timers
  Story& check(std::function<void()> assertion);  // looks at the program meanwhile
  // Steps at a modal wait:
  Story& closeAbout();
  Story& answer(int id, const std::string& expectedText = "");
  Story& pick(int line);  // 0 is the title line
  Story& dismiss();       // Esc on a choice list
  // Looks at the modal widget that is up without acting on it; the next
  // modal step acts.
  Story& look(std::function<void(QWidget*)> at);

  // Runs the program to its end or to the end of the story.
  int run();

  // What the user saw and heard, as short readable lines.
  std::vector<std::string> messages() const;  // "text (blue, 54)" / "(…, unseen)"
  std::vector<std::string> boxes() const;     // "caption | text | style | owner -> answer"
  std::vector<std::string> choices() const;   // "lines -> answer"
  std::string cues() const;                   // "1212": WAVE_1 and WAVE_2 in order
  std::vector<std::string> events(const std::string& kind) const;  // raw trace lines
  std::vector<std::string> all() const;                            // every trace line

  void waiting(std::string_view where) override;

 private:
  struct Step {
    std::string what;  // for failure messages
    bool modal;
    std::function<void()> act;               // at a message-loop wait
    std::function<bool(QWidget*)> actModal;  // false when it is not for this modal
  };
  Story& add(Step step);
  void pollModal();
  void fail(const std::string& text);

  std::string folder_, previousFolder_;
  std::vector<Step> steps_;
  std::size_t next_ = 0;
  bool failed_ = false;
};

}  // namespace flow
