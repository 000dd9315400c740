// Message boxes in the old look: the buttons of a box style, their letters,
// and the trace of what was shown and answered.
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>
#include <string>
#include <vector>

#include "platform/dialogs.h"
#include "platform/names.h"
#include "platform/old_box.h"

namespace {

using platform::detail::boxIcon;
using platform::detail::buttonGlyph;
using platform::detail::Glyph;
using platform::detail::GLYPH_SIZE;
using platform::detail::iconLabel;
using platform::detail::OldBox;
using platform::detail::plainLabel;
using platform::detail::qs;
using platform::detail::u8;
namespace names = platform::names;

// One button of a box: the answer it gives, the object name it is found by, its label, where &
// stands before the letter that answers it, and its painted glyph.
struct ButtonLook {
  int answer;
  const char* name;
  const char* text;
  Glyph glyph;
};
const ButtonLook OK_BUTTON{IDOK, "IDOK", "OK", Glyph::Check};
const ButtonLook CANCEL_BUTTON{IDCANCEL, "IDCANCEL", "Cancel", Glyph::Cross};
const ButtonLook YES_BUTTON{IDYES, "IDYES", "&Yes", Glyph::Check};
const ButtonLook NO_BUTTON{IDNO, "IDNO", "&No", Glyph::NoEntry};

// Expects the type already masked with MB_TYPEMASK. The order is the order on screen, left to
// right, and the first entry becomes the default button. Unlisted types get OK alone, so the list
// is never empty.
std::vector<ButtonLook> buttonsFor(UINT type) {
  switch (type) {
    case MB_OKCANCEL:
      return {OK_BUTTON, CANCEL_BUTTON};
    case MB_YESNOCANCEL:
      return {YES_BUTTON, NO_BUTTON, CANCEL_BUTTON};
    case MB_YESNO:
      return {YES_BUTTON, NO_BUTTON};
    default:
      return {OK_BUTTON};
  }
}

// Builds the style's name for the trace from its type and icon bits; other bits are dropped. A
// value without a case is written as a number, so a type of 5 would give MB_TYPE_5.
std::string styleName(UINT style) {
  std::string name;
  switch (style & MB_TYPEMASK) {
    case MB_OK:
      name = "MB_OK";
      break;
    case MB_OKCANCEL:
      name = "MB_OKCANCEL";
      break;
    case MB_YESNOCANCEL:
      name = "MB_YESNOCANCEL";
      break;
    case MB_YESNO:
      name = "MB_YESNO";
      break;
    default:
      name = "MB_TYPE_" + std::to_string(style & MB_TYPEMASK);
      break;
  }
  switch (style & MB_ICONMASK) {
    case 0:
      break;
    case MB_ICONHAND:
      name += "|MB_ICONHAND";
      break;
    case MB_ICONQUESTION:
      name += "|MB_ICONQUESTION";
      break;
    case MB_ICONEXCLAMATION:
      name += "|MB_ICONEXCLAMATION";
      break;
    case MB_ICONINFORMATION:
      name += "|MB_ICONINFORMATION";
      break;
    default:
      // The shift drops the four low bits, so icon bits of 0x50 are written as 5.
      name += "|MB_ICON_" + std::to_string((style & MB_ICONMASK) >> 4);
      break;
  }
  return name;
}

}  // namespace

int BWCCMessageBox(HWND owner, std::string_view text, std::string_view caption, UINT style) {
  const UINT type = style & MB_TYPEMASK;
  const std::vector<ButtonLook> buttons = buttonsFor(type);
  // Stays 0 for a Yes/No box, which makes OldBox ignore Esc and leave out the close button. A
  // Cancel button turns it into IDCANCEL, and a lone OK button into IDOK.
  int escapeAnswer = 0;
  for (const auto& b : buttons) {
    if (b.answer == IDCANCEL) escapeAnswer = IDCANCEL;
  }
  if (buttons.size() == 1) escapeAnswer = IDOK;

  const QString shown = platform::detail::withoutAccessMarks(qs(text));
  OldBox box(platform::detail::ownerWidget(owner), escapeAnswer);
  box.setObjectName(names::MESSAGE_BOX);
  box.setWindowTitle(qs(caption));
  box.setProperty(names::CAPTION, qs(caption));
  box.setProperty(names::TEXT, shown);
  box.setProperty("style", style);

  auto* top = new QHBoxLayout;
  top->setSpacing(16);
  if ((style & MB_ICONMASK) != 0)
    top->addWidget(iconLabel(boxIcon(style & MB_ICONMASK)), 0, Qt::AlignTop);
  top->addWidget(plainLabel(shown, "text"), 1, Qt::AlignVCenter);

  auto* row = new QHBoxLayout;
  row->addStretch();
  QPushButton* first = nullptr;
  for (const auto& look : buttons) {
    auto* button = new QPushButton(buttonGlyph(look.glyph), look.text);
    button->setObjectName(look.name);
    button->setIconSize(QSize(GLYPH_SIZE, GLYPH_SIZE));
    button->setMinimumSize(88, 30);
    // Copied for the lambda, which runs during exec, long after this loop has ended. The box
    // itself can be captured by reference because it outlives its buttons.
    const int answer = look.answer;
    QObject::connect(button, &QPushButton::clicked, &box, [&box, answer] { box.done(answer); });
    const QString label = look.text;
    const qsizetype mark = label.indexOf(u'&');
    // For "&Yes" the mark is at 0 and the letter stored is y, in lower case because keyPressEvent
    // lowers what was typed before comparing. OK and Cancel carry no mark and get no letter.
    if (mark >= 0 && mark + 1 < label.size()) box.addLetter(label.at(mark + 1).toLower(), button);
    if (first == nullptr) first = button;
    row->addWidget(button);
  }
  row->addStretch();
  // buttonsFor returns at least one button, so first is set here.
  first->setDefault(true);
  first->setFocus();

  // Installing the layout on the box makes the box the parent of the labels and buttons added
  // above, so they are destroyed with it on return.
  auto* layout = new QVBoxLayout(&box);
  layout->setContentsMargins(18, 16, 18, 12);
  layout->setSpacing(16);
  layout->addLayout(top);
  layout->addLayout(row);
  // Holds the box at the size its contents ask for, so the user cannot resize it.
  layout->setSizeConstraint(QLayout::SetFixedSize);

  const std::string ownerName = owner != nullptr ? "main" : "none";
  // Traced before exec, which blocks until the box is answered; the second trace adds the answer.
  platform::trace("shown", {"box", std::string(caption), u8(shown), styleName(style), ownerName});
  int answer = box.exec();
  // exec can also return a result that no button gave, such as 0 when the box is merely hidden. It
  // becomes the Esc answer, or IDCANCEL for a Yes/No box, which has none.
  if (answer != IDOK && answer != IDCANCEL && answer != IDYES && answer != IDNO) {
    answer = escapeAnswer != 0 ? escapeAnswer : IDCANCEL;
  }
  platform::trace("box", {std::string(caption), u8(shown), styleName(style), ownerName,
                          platform::answerName(answer)});
  // Throws ProgramExit when an abort was requested, so the caller then gets no answer. It comes
  // after the trace so that the box is still recorded.
  platform::detail::checkAbort();
  return answer;
}
