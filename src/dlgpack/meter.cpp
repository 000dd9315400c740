// METER: the progress bar of long reads, in a small frameless window of its
// own. Called once per record, so unchanged calls cost next to nothing and
// the window is redrawn at most at display rate.
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFontMetrics>
#include <QPainter>
#include <QPointer>
#include <QWidget>
#include <algorithm>
#include <string>
#include <string_view>

#include "dlgpack/dlgpack.h"
#include "platform/testing.h"

namespace {

// About one frame of the display: a change within it waits for the next call.
constexpr qint64 MIN_REDRAW_INTERVAL_MS = 16;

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

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), frameColor);
    const QRect inner = rect().adjusted(1, 1, -1, -1);
    if (inner.isEmpty()) return;
    const int filled = inner.width() * percent / 100;
    const QRect bar(inner.left(), inner.top(), filled, inner.height());
    const QRect rest(inner.left() + filled, inner.top(), inner.width() - filled, inner.height());
    painter.fillRect(rest, backColor);
    painter.fillRect(bar, barColor);

    // A long name gives way in its middle; the percent always shows.
    const QString suffix = QStringLiteral("  %1 %").arg(percent);
    const QFontMetrics metrics(font());
    const int room = std::max(0, inner.width() - 8 - metrics.horizontalAdvance(suffix));
    const QString label = metrics.elidedText(text, Qt::ElideMiddle, room) + suffix;

    // The same text twice, each clipped to its part, so it reads on both.
    const int flags = Qt::AlignCenter | Qt::TextSingleLine;
    painter.setClipRect(rest);
    painter.setPen(frameColor);
    painter.drawText(inner, flags, label);
    painter.setClipRect(bar);
    painter.setPen(Qt::white);
    painter.drawText(inner, flags, label);
  }
};

struct MeterState {
  QPointer<MeterWindow> window;
  int percent = -1;      // last percent asked for; -1 while no meter runs
  std::string text;      // last text asked for
  bool pending = false;  // the window does not show the last call yet
  QElapsedTimer sinceRedraw;
};

MeterState& meter() {
  static MeterState state;
  return state;
}

void redraw(MeterState& state) {
  // Lets a newly shown window be mapped and exposed before it is drawn;
  // input stays queued for the program.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  if (!state.window) return;
  state.window->percent = state.percent;
  state.window->text = QString::fromUtf8(state.text.data(), qsizetype(state.text.size()));
  state.window->repaint();
  state.pending = false;
  state.sinceRedraw.start();
}

}  // namespace

void METER(std::int16_t x, std::int16_t y, std::int16_t width, std::int16_t height,
           COLORREF frameColor, COLORREF backColor, COLORREF barColor, std::int16_t percent,
           const char* text) {
  MeterState& state = meter();
  const int shown = std::clamp<int>(percent, 0, 100);
  const std::string_view label = text ? std::string_view(text) : std::string_view();
  const bool changed = shown != state.percent || label != state.text;
  if (!changed && !state.pending) return;
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;  // no display

  if (changed) {
    state.percent = shown;
    state.text.assign(label);
    platform::trace("meter", {std::to_string(shown), state.text});
  }

  const bool starting = shown == 0 || !state.window;
  if (!starting && shown != 100 && state.sinceRedraw.isValid() &&
      state.sinceRedraw.elapsed() < MIN_REDRAW_INTERVAL_MS) {
    state.pending = true;
    return;
  }

  if (!state.window && shown != 100) {
    state.window = new MeterWindow;
  }
  if (state.window) {
    state.window->frameColor = qColor(frameColor);
    state.window->backColor = qColor(backColor);
    state.window->barColor = qColor(barColor);
    if (starting) {
      state.window->setGeometry(x, y, std::max<int>(width, 1), std::max<int>(height, 1));
      state.window->show();
    }
    redraw(state);
  }

  if (shown == 100) {
    delete state.window.data();
    state = MeterState{};
  }
}
