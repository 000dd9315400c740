// Our own boxes in the old look (grey face, painted icons, bitmap-button
// glyphs) and the About box.
#include "platform/dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>
#include <string>
#include <vector>

#include "platform/internal.h"
#include "platform/names.h"
#include "platform/testing.h"

namespace {

using platform::detail::Glyph;
using platform::detail::GLYPH_SIZE;
using platform::detail::qs;
using platform::detail::u8;
namespace names = platform::names;

using platform::look::paintOldFace;
// Builds modal boxes in the grey old look, runs them until they are answered and traces both their
// showing and their end. A style word picks a row of buttons and an icon painted with QPainter;
// both entry points lay these out in an OldBox on the stack, then block in exec. OldBox turns Esc,
// the close button and single letters into the same done() call a click makes, so an answer comes
// back as the result of exec. The abort check runs last, after the answer is traced.
constexpr int ICON_SIZE = 32;

// A speech balloon with one character in it: the question and the
// information icons.
void paintBalloon(QPainter& p, QChar mark) {
  // Ellipse and tail are united into one path so that the outline runs round both without a line
  // where they meet. The tail's tip at (6, 31) just fits the 32-pixel icon.
  QPainterPath balloon;
  balloon.addEllipse(QRectF(2, 1, 28, 23));
  QPainterPath tail;
  tail.moveTo(9, 20);
  tail.lineTo(6, 31);
  tail.lineTo(17, 23);
  tail.closeSubpath();
  balloon = balloon.united(tail);
  p.setPen(QPen(Qt::black, 1.2));
  p.setBrush(Qt::white);
  p.drawPath(balloon);
  QFont font("DejaVu Sans");
  font.setBold(true);
  font.setPixelSize(18);
  p.setFont(font);
  p.setPen(QColor(0, 0, 200));
  // The mark is centred in the ellipse's rectangle, not the whole icon, so the tail does not pull
  // it down.
  p.drawText(QRectF(2, 1, 28, 23), Qt::AlignCenter, QString(mark));
}

// Expects only the icon bits of a style. An unknown icon gives a fully transparent picture, which
// still takes its 32 pixels in the box.
QPixmap boxIcon(UINT icon) {
  QPixmap pixmap(ICON_SIZE, ICON_SIZE);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  switch (icon) {
    case MB_ICONHAND: {
      p.setPen(QPen(QColor(128, 0, 0), 1));
      p.setBrush(QColor(220, 0, 0));
      p.drawEllipse(QRectF(1.5, 1.5, 29, 29));
      p.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::RoundCap));
      p.drawLine(QPointF(10, 10), QPointF(22, 22));
      p.drawLine(QPointF(22, 10), QPointF(10, 22));
      break;
    }
    case MB_ICONQUESTION:
      paintBalloon(p, u'?');
      break;
    case MB_ICONINFORMATION:
      paintBalloon(p, u'i');
      break;
    case MB_ICONEXCLAMATION: {
      const QPointF corners[] = {{16, 2}, {30.5, 29}, {1.5, 29}};
      p.setPen(QPen(Qt::black, 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      p.setBrush(QColor(255, 230, 0));
      p.drawPolygon(corners, 3);
      p.setPen(Qt::NoPen);
      p.setBrush(Qt::black);
      // Bar and dot share the triangle's axis at x = 16: the bar spans 14.5 to 17.5, the dot 14.2
      // to 17.8.
      p.drawRect(QRectF(14.5, 10, 3, 11));
      p.drawEllipse(QRectF(14.2, 23, 3.6, 3.6));
      break;
    }
    default:
      break;
  }
  return pixmap;
}

QIcon buttonGlyph(Glyph glyph) { return QIcon(platform::detail::glyphPixmap(glyph)); }

// One possible button: answer is what the box returns, name becomes the widget's object name, and
// an "&" in text marks both the underlined letter and the key that answers alone.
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

// Order matters: the first button becomes the default. The result is never empty, since a type
// without a case here gets a lone OK button, and the caller relies on that.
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

// Spells a style for the trace, for example 0x24 as "MB_YESNO|MB_ICONQUESTION". Bits outside the
// type and icon masks are left out.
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
      // The shift drops the type's four bits, so icon bits 0x50 read as "|MB_ICON_5".
      name += "|MB_ICON_" + std::to_string((style & MB_ICONMASK) >> 4);
      break;
  }
  return name;
}

// A box whose Esc and close button give escapeAnswer; 0 means they do
// nothing (Yes/No boxes must be answered).
class OldBox : public QDialog {
 public:
  OldBox(QWidget* parent, int escapeAnswer) : QDialog(parent), escapeAnswer_(escapeAnswer) {
    // CustomizeWindowHint switches off the default title bar buttons, so the close button appears
    // only when there is an answer for it to give.
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (escapeAnswer != 0) flags |= Qt::WindowCloseButtonHint;
    setWindowFlags(flags);
    setWindowModality(Qt::ApplicationModal);
    paintOldFace(this);
  }
  void addLetter(QChar letter, QPushButton* button) { letters_.push_back({letter, button}); }

  // Esc and the close button both end up here through QDialog. Returning without done() leaves the
  // box open, which is how a Yes/No box insists on an answer.
  void reject() override {
    // A test that gives up must never hang on a box nobody can answer.
    if (platform::abortRequested()) {
      done(IDCANCEL);
    } else if (escapeAnswer_ != 0) {
      done(escapeAnswer_);
    }
  }

 protected:
  // As in the old boxes, a button's letter alone answers it.
  void keyPressEvent(QKeyEvent* event) override {
    // The keypad flag is ignored, but Shift, Ctrl or Alt sends the key on to QDialog. Lowering the
    // typed character lets "Y" typed with Caps Lock match the stored "y". Esc and Enter match no
    // letter and so keep their usual meaning in QDialog.
    if ((event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && !event->text().isEmpty()) {
      const QChar typed = event->text().at(0).toLower();
      for (auto& [letter, button] : letters_) {
        if (letter == typed) {
          button->click();
          return;
        }
      }
    }
    QDialog::keyPressEvent(event);
  }

 private:
  int escapeAnswer_;
  // Letters are stored in lower case, as keyPressEvent compares them; the first match wins. The
  // buttons belong to the box's widget tree, not to this list.
  std::vector<std::pair<QChar, QPushButton*>> letters_;
};

QLabel* iconLabel(const QPixmap& pixmap) {
  auto* label = new QLabel;
  label->setObjectName("icon");
  label->setPixmap(pixmap);
  label->setFixedSize(ICON_SIZE, ICON_SIZE);
  return label;
}

// Plain text format keeps markup in a message, such as "<b>", from being interpreted. The label
// has no parent until a layout of the box adopts it.
QLabel* plainLabel(const QString& text, const char* name) {
  auto* label = new QLabel(text);
  label->setObjectName(name);
  label->setTextFormat(Qt::PlainText);
  label->setTextInteractionFlags(Qt::NoTextInteraction);
  // Long texts wrap instead of making a box wider than a screen.
  if (label->sizeHint().width() > 480) {
    label->setWordWrap(true);
    // The hint was measured unwrapped: a text 480 wide stays as it is, one of 481 wraps. The
    // minimum keeps the wrapped label from settling on a narrower, taller shape.
    label->setMinimumWidth(480);
  }
  return label;
}

}  // namespace

int BWCCMessageBox(HWND owner, std::string_view text, std::string_view caption, UINT style) {
  const UINT type = style & MB_TYPEMASK;
  const std::vector<ButtonLook> buttons = buttonsFor(type);
  // Esc means Cancel where there is a Cancel button and OK where OK is the only one. For MB_YESNO
  // it stays 0, which also removes the close button.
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
  // The whole style word is kept as a property, including bits that buttonsFor and the icon choice
  // ignore.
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
    const int answer = look.answer;
    QObject::connect(button, &QPushButton::clicked, &box, [&box, answer] { box.done(answer); });
    const QString label = look.text;
    const qsizetype mark = label.indexOf(u'&');
    // For "&Yes" the mark is at 0 and "y" is registered; "OK" and "Cancel" have no mark, so no
    // letter answers them. The bound check covers an "&" at the very end.
    if (mark >= 0 && mark + 1 < label.size()) box.addLetter(label.at(mark + 1).toLower(), button);
    if (first == nullptr) first = button;
    row->addWidget(button);
  }
  row->addStretch();
  first->setDefault(true);
  first->setFocus();

  auto* layout = new QVBoxLayout(&box);
  layout->setContentsMargins(18, 16, 18, 12);
  layout->setSpacing(16);
  layout->addLayout(top);
  layout->addLayout(row);
  // Holds the box at the size its contents ask for, so the user cannot resize it.
  layout->setSizeConstraint(QLayout::SetFixedSize);

  const std::string ownerName = owner != nullptr ? "main" : "none";
  // Traced before exec, which returns only once the box has ended.
  platform::trace("shown", {"box", std::string(caption), u8(shown), styleName(style), ownerName});
  int answer = box.exec();
  // A box ended by some route other than done() with a known answer leaves another result in exec.
  // It then counts as Esc, or as IDCANCEL for a Yes/No box, so callers see only the four
  // documented values.
  if (answer != IDOK && answer != IDCANCEL && answer != IDYES && answer != IDNO) {
    answer = escapeAnswer != 0 ? escapeAnswer : IDCANCEL;
  }
  platform::trace("box", {std::string(caption), u8(shown), styleName(style), ownerName,
                          platform::answerName(answer)});
  platform::detail::checkAbort();
  return answer;
}

void ShellAbout(HWND owner, std::string_view appText, std::string_view otherText, HICON icon) {
  // Only the first "#" splits: "A#B#C" gives the title "A" and the line "B#C". Without one the
  // whole text serves as both.
  const std::size_t hash = appText.find('#');
  const std::string_view titleBar =
      hash == std::string_view::npos ? appText : appText.substr(0, hash);
  const std::string_view firstLine =
      hash == std::string_view::npos ? appText : appText.substr(hash + 1);

  // Esc, the close button and OK all end this box with IDOK, and the result is not used.
  OldBox box(platform::detail::ownerWidget(owner), IDOK);
  box.setObjectName(names::ABOUT_BOX);
  box.setWindowTitle(qs(titleBar));

  QPixmap picture;
  if (icon != nullptr && !icon->icon.isNull()) picture = icon->icon.pixmap(ICON_SIZE, ICON_SIZE);
  // Covers a missing icon as well as one that yields no picture.
  if (picture.isNull()) picture = boxIcon(MB_ICONINFORMATION);

  auto* first = plainLabel(qs(firstLine), "firstLine");
  QFont bold = first->font();
  bold.setBold(true);
  first->setFont(bold);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(8);
  texts->addWidget(first);
  texts->addWidget(plainLabel(qs(otherText), "otherText"));
  auto* top = new QHBoxLayout;
  top->setSpacing(16);
  top->addWidget(iconLabel(picture), 0, Qt::AlignTop);
  top->addLayout(texts, 1);

  auto* rule = new QFrame;
  rule->setFrameShape(QFrame::HLine);
  rule->setFrameShadow(QFrame::Sunken);

  auto* ok = new QPushButton(buttonGlyph(Glyph::Check), "OK");
  ok->setObjectName("IDOK");
  ok->setIconSize(QSize(GLYPH_SIZE, GLYPH_SIZE));
  ok->setMinimumSize(88, 30);
  ok->setDefault(true);
  QObject::connect(ok, &QPushButton::clicked, &box, [&box] { box.done(IDOK); });
  auto* row = new QHBoxLayout;
  row->addStretch();
  row->addWidget(ok);

  auto* layout = new QVBoxLayout(&box);
  layout->setContentsMargins(18, 16, 18, 12);
  layout->setSpacing(12);
  layout->addLayout(top);
  layout->addWidget(rule);
  layout->addLayout(row);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  ok->setFocus();

  std::vector<std::string> fields{std::string(titleBar), std::string(firstLine),
                                  std::string(otherText), owner != nullptr ? "main" : "none"};
  // The fields are copied here because the same list is traced again, and moved away, after the
  // box closes.
  std::vector<std::string> shownFields{"about"};
  shownFields.insert(shownFields.end(), fields.begin(), fields.end());
  platform::trace("shown", std::move(shownFields));
  box.exec();
  platform::trace("about", std::move(fields));
  platform::detail::checkAbort();
}

namespace platform::look {

// Changes only these two colours of the widget's palette; children without their own inherit them.
// Auto-fill makes a child widget paint the grey itself instead of showing its parent through.
void paintOldFace(QWidget* widget) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Window, FACE_GREY);
  palette.setColor(QPalette::Button, FACE_GREY);
  widget->setPalette(palette);
  widget->setAutoFillBackground(true);
}

// Draws at fixed coordinates on a transparent ground, so the button's face shows around the
// strokes.
QPixmap glyphPixmap(Glyph glyph) {
  QPixmap pixmap(GLYPH_SIZE, GLYPH_SIZE);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  switch (glyph) {
    case Glyph::Check:
      p.setPen(QPen(QColor(0, 150, 0), 3.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      p.drawPolyline(QPolygonF({QPointF(3, 9), QPointF(7.5, 14), QPointF(15, 3.5)}));
      break;
    case Glyph::NoEntry:
      p.setPen(QPen(QColor(210, 0, 0), 2.5));
      p.setBrush(Qt::NoBrush);
      p.drawEllipse(QRectF(2.5, 2.5, 13, 13));
      // The slash runs through the ring's centre (9, 9) and ends about 5.7 from it, inside the
      // radius of 6.5.
      p.drawLine(QPointF(5, 13), QPointF(13, 5));
      break;
    case Glyph::Cross:
      p.setPen(QPen(QColor(210, 0, 0), 3.5, Qt::SolidLine, Qt::RoundCap));
      p.drawLine(QPointF(4, 4), QPointF(14, 14));
      p.drawLine(QPointF(14, 4), QPointF(4, 14));
      break;
  }
  return pixmap;
}

}  // namespace platform::look
