// The widgets of dialog controls: their painting and the edit field's rules.
#include "platform/control_widgets.h"

#include <QApplication>
#include <QPainter>
#include <QValidator>
#include <algorithm>

#include "core/ansi.h"
#include "platform/controls.h"
#include "platform/gdi.h"
#include "platform/internal.h"
#include "platform/names.h"
#include "platform/testing.h"

namespace platform::detail {
namespace {

const QColor BUTTON_FACE(192, 192, 192);
const QColor BUTTON_SHADOW(128, 128, 128);

QColor qColor(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }

const char* standardLabel(int id) {
  const names::StandardAnswer* answer = names::standardAnswer(id);
  return answer ? answer->label : "";
}

QPixmap glyphFor(int id) {
  switch (id) {
    case IDOK:
    case IDYES:
      return glyphPixmap(Glyph::Check);
    case IDCANCEL:
    case IDABORT:
      return glyphPixmap(Glyph::Cross);
    case IDNO:
      return glyphPixmap(Glyph::NoEntry);
    default:
      return {};
  }
}

// Refuses a change that brings in a character Windows-1252 cannot hold, and
// keeps of a change only as much as the text limit leaves room for.
// The edit's refusal heard: the desktop's bell, recorded in the trace.
void beep(const char* why) {
  platform::trace("beep", {why});
  if (!platform::seams().silent) QApplication::beep();
}

class AnsiValidator : public QValidator {
 public:
  AnsiValidator(QObject* parent, const EditControl* edit) : QValidator(parent), edit_(edit) {}

  State validate(QString& input, int& pos) const override {
    if (edit_->programmatic) return Acceptable;
    for (char32_t cp : input.toUcs4()) {
      if (unicodeToAnsi(cp) < 0) {
        beep("character");
        return Invalid;
      }
    }
    // A text longer than the limit (set after it was filled in) stays, but
    // cannot grow; a keystroke or paste past it beeps, as the old edit did.
    const qsizetype room = std::max<qsizetype>(edit_->limit, edit_->accepted);
    if (input.size() > room) {
      beep("limit");
      const qsizetype excess = input.size() - room;
      const qsizetype from = std::max<qsizetype>(0, pos - excess);
      input.remove(from, pos - from);
      pos = static_cast<int>(from);
      if (input.size() > room) return Invalid;
    }
    return Acceptable;
  }

 private:
  const EditControl* edit_;
};

}  // namespace

StaticControl::StaticControl(QWidget* parent, HWND self, COLORREF background, UINT style)
    : QWidget(parent), self_(self), background_(background) {
  setFocusPolicy(Qt::NoFocus);
  setAttribute(Qt::WA_OpaquePaintEvent);
  const UINT align = style & 0x3;
  alignment_ = align == SS_CENTER  ? Qt::AlignHCenter
               : align == SS_RIGHT ? Qt::AlignRight
                                   : Qt::AlignLeft;
}

void StaticControl::paintEvent(QPaintEvent*) {
  HDC dc = GetDC(self_);
  resetColors(dc);
  const LRESULT answer = callHook(self_->dialog, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                                  reinterpret_cast<LPARAM>(self_));
  COLORREF fill = background_, ink = RGB(0, 0, 0), back = background_;
  if (answer != 0 && brushColor(reinterpret_cast<HBRUSH>(answer), fill)) {
    ink = textColorOf(dc);
    back = bkColorOf(dc);
  }
  QPainter p(this);
  p.fillRect(rect(), qColor(fill));
  p.setFont(font());
  const int flags = alignment_ | Qt::AlignTop | Qt::TextWordWrap | Qt::TextShowMnemonic;
  p.fillRect(p.boundingRect(rect(), flags, text) & rect(), qColor(back));
  p.setPen(qColor(ink));
  p.drawText(rect(), flags, text);
}

EditControl::EditControl(QWidget* parent, bool border) : QLineEdit(parent), border_(border) {
  setFrame(false);
  if (border_) setTextMargins(1, 1, 1, 1);
  setContextMenuPolicy(Qt::PreventContextMenu);
  QPalette pal = palette();
  pal.setColor(QPalette::Base, Qt::white);
  pal.setColor(QPalette::Window, Qt::white);
  pal.setColor(QPalette::Text, Qt::black);
  setPalette(pal);
  setValidator(new AnsiValidator(this, this));
  connect(this, &QLineEdit::textChanged, this, [this] { accepted = text().size(); });
}

void EditControl::setProgramText(const QString& t) {
  programmatic = true;
  setText(t);
  programmatic = false;
  accepted = text().size();
  setCursorPosition(0);  // the start of a long text shows, as it did
}

void EditControl::paintEvent(QPaintEvent* e) {
  QLineEdit::paintEvent(e);
  if (!border_) return;
  QPainter p(this);
  p.setPen(Qt::black);
  p.drawRect(rect().adjusted(0, 0, -1, -1));
}

QString OldButton::label() const {
  return caption.isEmpty() ? QString::fromLatin1(standardLabel(id_)) : caption;
}

void OldButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QRect r = rect();
  const bool down = isDown();
  p.fillRect(r, BUTTON_FACE);
  p.setPen(Qt::black);
  p.drawRect(r.adjusted(0, 0, -1, -1));
  const QRect in = r.adjusted(1, 1, -2, -2);
  // Raised: light from the top left. Pressed: the shadow moves there.
  const QColor topLeft = down ? BUTTON_SHADOW : QColor(Qt::white);
  const int depth = down ? 1 : 2;
  for (int i = 0; i < depth; ++i) {
    p.setPen(topLeft);
    p.drawLine(in.left() + i, in.top() + i, in.right() - i, in.top() + i);
    p.drawLine(in.left() + i, in.top() + i, in.left() + i, in.bottom() - i);
    if (!down) {
      p.setPen(BUTTON_SHADOW);
      p.drawLine(in.left() + i, in.bottom() - i, in.right() - i, in.bottom() - i);
      p.drawLine(in.right() - i, in.top() + i, in.right() - i, in.bottom() - i);
    }
  }
  // The picture over the label, both one pixel down and right when pressed.
  const int shift = down ? 1 : 0;
  const QPixmap glyph = glyphFor(id_);
  const QString shown = label();
  const int textHeight = shown.isEmpty() ? 0 : QFontMetrics(font()).height();
  const int glyphHeight = glyph.isNull() ? 0 : GLYPH_SIZE;
  int y = (height() - glyphHeight - textHeight) / 2 + shift;
  if (!glyph.isNull()) {
    p.drawPixmap((width() - GLYPH_SIZE) / 2 + shift, y, glyph);
    y += glyphHeight;
  }
  if (shown.isEmpty()) return;
  const int flags = Qt::AlignHCenter | Qt::AlignTop | Qt::TextShowMnemonic;
  const QRect textArea(shift, y, width(), textHeight);
  p.setFont(font());
  p.setPen(Qt::black);
  p.drawText(textArea, flags, shown);
  if (hasFocus()) {
    QPen dotted(Qt::black);
    dotted.setStyle(Qt::DotLine);
    p.setPen(dotted);
    p.drawRect(p.boundingRect(textArea, flags, shown).adjusted(-2, 0, 1, 0));
  }
}

ImageButton::ImageButton(QWidget* parent, COLORREF background)
    : ControlButton(parent), background_(qColor(background)) {}

void ImageButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), background_);
  const QImage& picture = isDown() ? pressed : up;
  if (!picture.isNull()) p.drawImage(0, 0, picture);
  // The keys' place is seen: a dotted frame inside the picture, as on the
  // text buttons.
  if (hasFocus()) {
    QPen dotted(Qt::black);
    dotted.setStyle(Qt::DotLine);
    p.setPen(dotted);
    p.drawRect(rect().adjusted(3, 3, -4, -4));
  }
}

}  // namespace platform::detail
