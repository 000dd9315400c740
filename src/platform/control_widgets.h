// The widgets behind a dialog's controls, in the old look. Included only
// inside src/platform/.
#pragma once

#include <QAbstractButton>
#include <QImage>
#include <QLineEdit>
#include <QString>
#include <QWidget>

#include "platform/types.h"

namespace platform::detail {

// The most characters a line edit holds.
constexpr int MOST_CHARACTERS = 32767;

// Text that asks its dialog for its colours (WM_CTLCOLORSTATIC) at every
// paint, as the old control did.
class StaticControl : public QWidget {
 public:
  StaticControl(QWidget* parent, HWND self, COLORREF background, UINT style);
  QString text;

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  HWND self_;
  COLORREF background_;
  int alignment_;
};

// One line, black on white; refuses characters Windows-1252 cannot hold and
// keeps to its text limit.
class EditControl : public QLineEdit {
 public:
  EditControl(QWidget* parent, bool border);

  int limit = MOST_CHARACTERS;
  qsizetype accepted = 0;     // the text's length before the change being checked
  bool programmatic = false;  // the program sets the text: nothing is refused

  void setProgramText(const QString& text);

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  bool border_;
};

// A button's text is kept apart from Qt's, so that no "&" in it makes a Qt
// shortcut: Alt+letter is the program's to answer.
class ControlButton : public QAbstractButton {
 public:
  using QAbstractButton::QAbstractButton;
  QString caption;
};

// The old bitmap button: a picture by its id over its label.
class OldButton : public ControlButton {
 public:
  OldButton(QWidget* parent, int id) : ControlButton(parent), id_(id) {}
  QString label() const;  // the caption, or the standard one for the id

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  int id_;
};

// Two pictures, up and pressed, at the top-left corner; a dotted frame
// inside them while it has the focus.
class ImageButton : public ControlButton {
 public:
  ImageButton(QWidget* parent, COLORREF background);
  QImage up, pressed;

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QColor background_;
};

}  // namespace platform::detail
