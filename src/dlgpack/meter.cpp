// METER: the progress bar of long reads, in a small frameless window of its
// own, hidden at 100 % and shown again by the next meter. Called once per
// record while only 101 percents exist, so a call that changes nothing
// returns at its first comparison, and the window is redrawn at most at
// display rate.
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPointer>
#include <QStaticText>
#include <QWidget>
#include <algorithm>
#include <cstring>
#include <string>

#include "dlgpack/dlgpack.h"
#include "platform/testing.h"

namespace {

// About one frame of the display: a change within it waits for a later call.
constexpr qint64 MIN_REDRAW_INTERVAL_MS = 16;
// Reading the clock costs more than the rest of an unchanged call.
constexpr int CALLS_PER_CLOCK_CHECK = 32;

QColor qColor(COLORREF color) {
  return QColor(GetRValue(color), GetGValue(color), GetBValue(color));
}

class MeterWindow : public QWidget {
 public:
  MeterWindow()
      : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                             Qt::WindowDoesNotAcceptFocus) {
    setObjectName(QStringLiteral("METER"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
  }

  QColor frameColor, backColor, barColor;
  int percent = 0;
  QString text;

  // Whether the last paint drew the percent and text as they are now.
  bool showsItsState() const {
    return painted_ && paintedPercent_ == percent && paintedText_ == text;
  }

 protected:
  // Hidden, it shows nothing: the next show paints afresh.
  void hideEvent(QHideEvent*) override { painted_ = false; }

  void paintEvent(QPaintEvent*) override {
    painted_ = true;
    paintedPercent_ = percent;
    paintedText_ = text;
    QPainter painter(this);
    painter.fillRect(rect(), frameColor);
    const QRect inner = rect().adjusted(1, 1, -1, -1);
    if (inner.isEmpty()) return;
    const int filled = inner.width() * percent / 100;
    const QRect bar(inner.left(), inner.top(), filled, inner.height());
    const QRect rest(inner.left() + filled, inner.top(), inner.width() - filled, inner.height());
    painter.fillRect(rest, backColor);
    painter.fillRect(bar, barColor);

    // The same label twice, each clipped to its part, so it reads on both.
    const QStaticText& label = labelFor(inner.width());
    const QSizeF size = label.size();
    const QPointF at(inner.left() + (inner.width() - size.width()) / 2,
                     inner.top() + (inner.height() - size.height()) / 2);
    painter.setClipRect(rest);
    painter.setPen(frameColor);
    painter.drawStaticText(at, label);
    painter.setClipRect(bar);
    painter.setPen(Qt::white);
    painter.drawStaticText(at, label);
  }

 private:
  // The label laid out once for its text, percent, width and font and
  // drawn twice: laying out text is most of a paint's cost.
  const QStaticText& labelFor(int width) {
    Layout& last = layout_;
    if (last.text == text && last.percent == percent && last.width == width &&
        last.font == font()) {
      return last.label;
    }
    // A long name gives way in its middle; the percent always shows.
    const QString suffix = QStringLiteral("  %1 %").arg(percent);
    const QFontMetrics metrics(font());
    const int room = std::max(0, width - 8 - metrics.horizontalAdvance(suffix));
    last = Layout{text, percent, width, font(),
                  QStaticText(metrics.elidedText(text, Qt::ElideMiddle, room) + suffix)};
    last.label.setTextFormat(Qt::PlainText);
    last.label.setTextWidth(-1);
    last.label.prepare(QTransform(), font());
    return last.label;
  }

  struct Layout {
    QString text;
    int percent = -1, width = -1;
    QFont font;
    QStaticText label;
  };
  Layout layout_;
  bool painted_ = false;
  int paintedPercent_ = 0;
  QString paintedText_;
};

struct MeterState {
  QPointer<MeterWindow> window;
  int percent = -1;  // last percent asked for; -1 while no meter runs
  std::string text;  // last text asked for
  QElapsedTimer sinceRedraw;
  bool heldBack = false;     // the window does not show the last change yet
  int callsBeforeClock = 0;  // unchanged calls left before the clock is asked again
};

MeterState& meter() {
  static MeterState state;
  return state;
}

void redraw(MeterState& state) {
  state.window->percent = state.percent;
  state.window->text = QString::fromUtf8(state.text.data(), qsizetype(state.text.size()));
  // Lets a newly shown window be mapped and exposed, which draws it, before
  // it is drawn again; input stays queued for the program.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  if (!state.window) return;
  if (!state.window->showsItsState()) state.window->repaint();
  state.sinceRedraw.start();
}

// Everything but the unchanged call: a change, or a held-back change whose
// interval may be over. Kept apart so that METER itself stays a few
// instructions long.
[[gnu::noinline]] void meterChanged(MeterState& state, bool changed, std::int16_t x, std::int16_t y,
                                    std::int16_t width, std::int16_t height, COLORREF frameColor,
                                    COLORREF backColor, COLORREF barColor, int shown,
                                    const char* text) {
  if (!changed) {
    state.callsBeforeClock = CALLS_PER_CLOCK_CHECK;
    if (state.sinceRedraw.elapsed() < MIN_REDRAW_INTERVAL_MS) return;
  } else {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;  // no display
    state.percent = shown;
    state.text.assign(text);
    platform::trace("meter", {std::to_string(shown), state.text});
  }

  const bool starting = shown == 0 || !state.window || state.window->isHidden();
  if (!starting && shown != 100 && state.sinceRedraw.isValid() &&
      state.sinceRedraw.elapsed() < MIN_REDRAW_INTERVAL_MS) {
    state.heldBack = true;
    state.callsBeforeClock = 1;
    return;
  }
  state.heldBack = false;

  if (shown == 100) {
    // The window closes in this same call, so a last paint could not be seen.
    // The window is hidden and kept for the next read: making a window
    // costs more than a whole read's meter otherwise.
    const QPointer<MeterWindow> kept = state.window;
    if (kept) kept->hide();
    state = MeterState{};
    state.window = kept;
    return;
  }
  if (!state.window) {
    state.window = new MeterWindow;
    // The kept window goes with the application.
    static const bool once = [] {
      qAddPostRoutine([] { delete meter().window.data(); });
      return true;
    }();
    (void)once;
  }
  state.window->frameColor = qColor(frameColor);
  state.window->backColor = qColor(backColor);
  state.window->barColor = qColor(barColor);
  if (starting) {
    state.window->setGeometry(x, y, std::max<int>(width, 1), std::max<int>(height, 1));
    state.window->show();
  }
  redraw(state);
}

}  // namespace

void METER(std::int16_t x, std::int16_t y, std::int16_t width, std::int16_t height,
           COLORREF frameColor, COLORREF backColor, COLORREF barColor, std::int16_t percent,
           const char* text) {
  MeterState& state = meter();
  const int shown = std::clamp<int>(percent, 0, 100);
  if (!text) text = "";
  const bool changed = shown != state.percent || std::strcmp(text, state.text.c_str()) != 0;
  // Nothing new. A change the interval held back is drawn by a later call
  // once the interval is over; the clock is asked by the first such call and
  // then by every CALLS_PER_CLOCK_CHECK-th, not by each.
  if (!changed && (!state.heldBack || --state.callsBeforeClock > 0)) return;
  meterChanged(state, changed, x, y, width, height, frameColor, backColor, barColor, shown, text);
}
