// The scripted user: starts the real program in a fresh folder under Qt's
// offscreen platform and acts whenever the program waits for input, then
// lets a test read what the user saw and heard.
#pragma once

#include <QPointer>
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
// The bytes of a file, empty when it cannot be read.
std::string fileBytes(const std::string& path);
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
  Story& closeBox();             // of the dialog that is up when it has one, else the main window's
  Story& altF4();                // on the dialog that is up, otherwise on the main window
  Story& rightClick();           // right button on the client area
  Story& button(int commandId);  // a left click on the toolbar button with this command
  Story& rightClickOn(int commandId);  // the right button on that toolbar button
  Story& restOn(int commandId);        // the mouse resting on that button (its bubble is asked)
  Story& hoverMenu(unsigned id);       // a menu bar item highlighted (0: a separator)
  Story& tick();                       // one expiry of the program's timers
  Story& check(std::function<void()> assertion);  // looks at the program meanwhile
  // Steps at a message-loop wait while a dialog from a control table is up
  // (the one shown last); a step that cannot act fails naming the dialog
  // and the control.
  Story& type(int controlId, const std::string& utf8);     // keys into an edit, at its end
  Story& setText(int controlId, const std::string& utf8);  // its text replaced, as by a paste
  Story& click(int controlId);                             // a left click on a button
  Story& altKey(char letter);                              // Alt+letter in the dialog
  // The right button pressed and held: on a control, on the dialog (0), or
  // on the main window's client area when no dialog is up.
  Story& rightPress(int controlId = 0);
  Story& releaseButtons();  // lets go of what rightPress holds (at any wait)
  // Steps at a modal wait:
  Story& closeAbout();
  Story& answer(int id, const std::string& expectedText = "");
  Story& pick(int line);       // 0 is the title line
  Story& highlight(int line);  // a line highlighted; the list stays up
  Story& dismiss();            // Esc on a choice list
  // The file selector: types nameOrPath into its name field and presses
  // Return (a name ending in "/" opens that folder and leaves it up for the
  // next step); checks its title when one is given.
  Story& chooseFile(const std::string& nameOrPath, const std::string& expectedTitle = "");
  Story& cancelFile(bool byCloseBox = false);  // Esc, or its close box
  // The list viewer: notes the rows it shows (listShown), checks the file (a
  // bare name or a whole path) and the line count when given, presses Esc.
  // meanwhile, when given, looks at the program while the viewer is up.
  Story& closeList(const std::string& expectedFile = "", int expectedLineCount = -1,
                   std::function<void()> meanwhile = {});
  // The string prompt: types text over the preset, key by key (refused
  // characters stay out), and presses Return.
  Story& enterText(const std::string& text, const std::string& expectedTitle = "");
  Story& cancelInput(bool byCloseBox = false);  // Esc, or its close box
  // A library dialog found by its object name (e.g. "COPY"): act does what
  // the user does in it.
  Story& inDialog(const std::string& objectName, std::function<void(QWidget*)> act);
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
  // The rows the list viewer showed when closeList closed it, the last time.
  const std::vector<std::string>& listShown() const { return listShown_; }
  std::vector<std::string> all() const;  // every trace line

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
  [[noreturn]] void failStep(const std::string& what, const std::string& why);
  QWidget* dialogControl(const std::string& what, int controlId, const char* kindName,
                         bool (*isKind)(QWidget*));

  std::string root_, folder_, previousFolder_;
  std::vector<Step> steps_;
  std::size_t next_ = 0;
  bool failed_ = false;
  std::string where_;            // the wait the current step acts at
  QPointer<QWidget> pressedOn_;  // where rightPress holds the button
  int activationPolls_ = 0;
  std::vector<std::string> listShown_;
};

}  // namespace flow
