// The list viewer's scroll area: keys, wheel and bars move a top row; a
// paint draws the rows from there down, each only as wide as the view.
#include "dlgpack/list_view.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <QApplication>
#include <QFile>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QWheelEvent>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include "core/ansi.h"
#include "platform/names.h"

namespace {

// The vertical bar counts bytes; past this many it counts in larger steps.
constexpr std::int64_t BAR_LIMIT = std::int64_t{1} << 30;
constexpr int FONT_PIXELS = 13;
// Qt gives wheel angles in eighths of a degree, and one notch of a common mouse is 15 degrees, so
// 120 units.
constexpr int WHEEL_STEP = 120;
constexpr std::size_t KNOWN_WIDTHS = 4096;

QString qText(const std::u32string& text, std::size_t from, std::size_t to) {
  return QString::fromUcs4(text.data() + from, static_cast<qsizetype>(to - from));
}

// The midpoint of each channel, rounded down: yellow (255, 255, 0) and black give (127, 127, 0).
QColor between(const QColor& a, const QColor& b) {
  return QColor((a.red() + b.red()) / 2, (a.green() + b.green()) / 2, (a.blue() + b.blue()) / 2);
}

// Loops because pread may return less than asked. The result is short, down to 0, at the end of
// the file or on an error, and is never negative. pread takes its own offset, so the descriptor's
// position plays no part.
std::int64_t readAt(int fd, std::int64_t offset, unsigned char* buffer, std::int64_t count) {
  std::int64_t done = 0;
  while (done < count) {
    const ssize_t got = ::pread(fd, buffer + done, static_cast<std::size_t>(count - done),
                                static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    done += got;
  }
  return done;
}

// The kernel's own files give no size (or a made-up one) and read only as
// a stream from the start.
bool sizeUnknown(int fd, const struct stat& info) {
  // A file that is really empty also lands here; reading it as a stream gives no bytes, so the
  // outcome is the same.
  if (info.st_size == 0) return true;
  struct statfs volume {};
  return ::fstatfs(fd, &volume) == 0 &&
         (volume.f_type == PROC_SUPER_MAGIC || volume.f_type == SYSFS_MAGIC);
}

// Up to limit bytes from where fd stands; a file with nothing more to give
// right now (it would block) ends there.
std::string readStream(int fd, std::int64_t limit) {
  std::string bytes;
  char block[64 * 1024];
  while (static_cast<std::int64_t>(bytes.size()) < limit) {
    const auto want = static_cast<std::size_t>(
        std::min<std::int64_t>(sizeof block, limit - static_cast<std::int64_t>(bytes.size())));
    const ssize_t got = ::read(fd, block, want);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    bytes.append(block, static_cast<std::size_t>(got));
  }
  return bytes;
}

}  // namespace

ListView::ListView(QWidget* parent) : QAbstractScrollArea(parent) {
  setObjectName(platform::names::LIST_VIEW);
  QFont fixed(QStringLiteral("Courier New"));
  fixed.setStyleHint(QFont::TypeWriter);
  fixed.setFixedPitch(true);
  fixed.setPixelSize(FONT_PIXELS);
  setFont(fixed);
  const QFontMetrics metrics(fixed);
  rowHeight_ = std::max(1, metrics.height());
  // Every character is placed on a grid of this width. It and the row height are divisors and loop
  // steps, so neither may be 0.
  columnWidth_ = std::max(1, metrics.horizontalAdvance(QLatin1Char('M')));
  ascent_ = metrics.ascent();
  raw_ = QRawFont::fromFont(fixed);

  // Qt no longer clears the viewport before a paint, so paintEvent has to fill the whole exposed
  // rectangle itself.
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::StrongFocus);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  connect(verticalScrollBar(), &QAbstractSlider::actionTriggered, this, &ListView::verticalAction);
  connect(verticalScrollBar(), &QAbstractSlider::valueChanged, this, &ListView::verticalMoved);
  installAccessibility();
  layoutRows();
}

ListView::~ListView() {
  if (fd_ >= 0) ::close(fd_);
}

bool ListView::open(const QString& path) { return open(QFile::encodeName(path)); }

bool ListView::open(const QByteArray& nativePath) {
  // Not blocking: a pipe's name must not hang the program on opening.
  const int fd = ::open(nativePath.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat info {};
  // The open descriptor is examined, not the path, so the file checked is the very one that will
  // be read.
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return false;
  }
  // Until here a failure has changed no member. From here on the reader in rows_ still holds the
  // number of the closed descriptor, so nothing may read rows_ before it is replaced below.
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (sizeUnknown(fd, info)) {
    // Shared, because the reader is kept in a std::function, which must be copyable; copies then
    // use the same bytes, and the last one frees them.
    auto bytes = std::make_shared<std::string>(readStream(fd, MAX_STREAM_BYTES));
    ::close(fd);
    rows_ = ListRows(
        [bytes](std::int64_t offset, unsigned char* buffer, std::int64_t count) -> std::int64_t {
          const auto size = static_cast<std::int64_t>(bytes->size());
          if (offset >= size) return 0;
          const std::int64_t got = std::min(count, size - offset);
          std::memcpy(buffer, bytes->data() + offset, static_cast<std::size_t>(got));
          return got;
        },
        static_cast<std::int64_t>(bytes->size()));
  } else {
    // fd_ owns the descriptor and the reader only borrows its number, so the two must change
    // together. The size is taken once: bytes appended later are not shown.
    fd_ = fd;
    rows_ = ListRows([fd](std::int64_t offset, unsigned char* buffer,
                          std::int64_t count) { return readAt(fd, offset, buffer, count); },
                     info.st_size);
  }
  top_ = 0;
  announcedTop_ = 0;
  widest_ = 0;
  widths_.clear();
  // No view has -1 whole rows, so layoutRows must work out lastTop_ afresh for the new file.
  lastTopRows_ = -1;
  horizontalScrollBar()->setValue(0);
  layoutRows();
  viewport()->update();
  return true;
}

void ListView::setColours(const QColor& back, const QColor& text) {
  back_ = back;
  text_ = text;
  viewport()->update();
}

// The horizontal bar counts pixels: with columns 8 wide, a value of 20 gives column 2, whose first
// 4 pixels are cut off.
std::int64_t ListView::firstColumn() const { return horizontalScrollBar()->value() / columnWidth_; }

int ListView::wholeRows() const { return std::max(1, viewport()->height() / rowHeight_); }

// Two more than fit, for the columns cut at the left and right edges. A view of 100 pixels with
// columns of 8 holds 12 whole ones, but scrolled by 7 pixels it touches 14.
int ListView::visibleColumns() const { return viewport()->width() / columnWidth_ + 2; }

std::vector<std::string> ListView::shownRows() const {
  std::vector<std::string> out;
  const std::int64_t first = firstColumn();
  std::int64_t row = top_;
  for (int y = 0; y < viewport()->height() && row < rows_.size(); y += rowHeight_) {
    out.push_back(encodeUtf8(rows_.text(row, first, visibleColumns())));
    row = rows_.next(row);
  }
  return out;
}

void ListView::scrollRows(std::int64_t count) { setTop(rows_.moved(top_, count)); }
void ListView::scrollToTop() { setTop(0); }
void ListView::scrollToEnd() { setTop(lastTop_); }

// Takes the start of a row. The bar is set with its signals blocked in layoutRows, so the repaint
// has to be asked for here.
void ListView::setTop(std::int64_t row) {
  top_ = std::clamp<std::int64_t>(row, 0, lastTop_);
  layoutRows();
  viewport()->update();
}

// Up to BAR_LIMIT one step of the bar is one byte. Beyond it offsets are scaled: with lastTop_ at
// 2^32 and the bar's maximum at 2^30, offset 4098 becomes 1024.
int ListView::valueFor(std::int64_t offset) const {
  offset = std::clamp<std::int64_t>(offset, 0, lastTop_);
  if (lastTop_ <= BAR_LIMIT) return static_cast<int>(offset);
  return static_cast<int>(static_cast<double>(offset) * barMaximum_ /
                          static_cast<double>(lastTop_));
}

// The rough inverse of valueFor: 1024 in that example gives 4096, not 4098. The result may lie
// inside a row, so it has to go through rowOf. The bar's end maps to lastTop_ itself, so that
// rounding cannot miss the last page.
std::int64_t ListView::offsetFor(int value) const {
  if (value >= barMaximum_) return lastTop_;
  if (lastTop_ <= BAR_LIMIT) return std::max(value, 0);
  return static_cast<std::int64_t>(static_cast<double>(std::max(value, 0)) *
                                   static_cast<double>(lastTop_) / barMaximum_);
}

void ListView::layoutRows() {
  // lastTop_ depends only on the file and the number of whole rows, so the walk up from the file's
  // end is made only when one of them changes. With 20 whole rows it goes 19 up from the last; a
  // file that fits stops at 0 and leaves the bar no range.
  if (wholeRows() != lastTopRows_) {
    lastTopRows_ = wholeRows();
    lastTop_ = rows_.empty() ? 0 : rows_.moved(rows_.lastRow(), -(lastTopRows_ - 1));
  }
  barMaximum_ = static_cast<int>(std::min(lastTop_, BAR_LIMIT));
  top_ = std::clamp<std::int64_t>(top_, 0, lastTop_);

  // The rows on screen, and the widest row met so far for the bar below.
  std::int64_t row = top_;
  for (int y = 0; y < viewport()->height() && row < rows_.size(); y += rowHeight_) {
    auto known = widths_.find(row);
    if (known == widths_.end()) {
      // Emptied whole to bound the memory; rows met again are simply measured again. This must
      // come before emplace, as clearing would invalidate the iterator used below.
      if (widths_.size() >= KNOWN_WIDTHS) widths_.clear();
      known = widths_.emplace(row, std::min(rows_.columns(row), MAX_COLUMNS)).first;
    }
    // Only grows until another file is opened, so the horizontal range does not shrink when a long
    // row leaves the screen.
    widest_ = std::max(widest_, known->second);
    row = rows_.next(row);
  }
  const std::int64_t pageBytes = row - top_;

  QScrollBar* vertical = verticalScrollBar();
  {
    // Without this, setRange and setValue could emit valueChanged and lead through verticalMoved
    // back into this method.
    const QSignalBlocker quiet(vertical);
    vertical->setRange(0, barMaximum_);
    const std::int64_t page =
        lastTop_ <= BAR_LIMIT
            ? pageBytes
            : static_cast<std::int64_t>(static_cast<double>(pageBytes) * barMaximum_ / lastTop_);
    vertical->setPageStep(static_cast<int>(std::clamp<std::int64_t>(page, 1, BAR_LIMIT)));
    vertical->setValue(valueFor(top_));
  }
  QScrollBar* horizontal = horizontalScrollBar();
  const std::int64_t wide = widest_ * columnWidth_;
  // One spare column is left after the widest row: 100 columns of 8 pixels in a view of 600 give a
  // range of 208. MAX_COLUMNS keeps the product small enough for an int. Signals stay on, since
  // the bar is shown or hidden by its change of range.
  horizontal->setRange(
      0, static_cast<int>(std::max<std::int64_t>(0, wide - viewport()->width() + columnWidth_)));
  horizontal->setPageStep(std::max(1, viewport()->width()));
  horizontal->setSingleStep(columnWidth_);
  // Comes last, when top_ is settled; each change of top_ passes through layoutRows and so reaches
  // this call.
  rowsMoved();
}

// The bar's own steps would be in bytes, so they are replaced by moves in rows. A page keeps one
// row of the former view: 20 whole rows move by 19.
void ListView::verticalAction(int action) {
  const int page = std::max(1, wholeRows() - 1);
  switch (action) {
    case QAbstractSlider::SliderSingleStepAdd:
      scrollRows(1);
      break;
    case QAbstractSlider::SliderSingleStepSub:
      scrollRows(-1);
      break;
    case QAbstractSlider::SliderPageStepAdd:
      scrollRows(page);
      break;
    case QAbstractSlider::SliderPageStepSub:
      scrollRows(-page);
      break;
    case QAbstractSlider::SliderToMinimum:
      scrollToTop();
      break;
    case QAbstractSlider::SliderToMaximum:
      scrollToEnd();
      break;
    default:
      return;  // a drag: verticalMoved follows the thumb
  }
  // Qt applies the slider position once this slot returns, so the bar's own byte step must be
  // overwritten with the place of the row chosen above.
  verticalScrollBar()->setSliderPosition(valueFor(top_));
}

void ListView::verticalMoved(int value) {
  // Several rows can share one bar value in a large file. Going on would derive the top from the
  // coarse value and pull it off the row that a key or step had just chosen.
  if (value == valueFor(top_)) return;
  top_ = std::min(rows_.rowOf(offsetFor(value)), lastTop_);
  {
    // layoutRows puts the bar at the start of the row, which in a long row may be well before
    // value; both settings must stay silent.
    const QSignalBlocker quiet(verticalScrollBar());
    layoutRows();
    verticalScrollBar()->setValue(value);  // the thumb stays where it was put
  }
  viewport()->update();
}

// Reached when a bar's value changes with signals on, as in every sideways move. paintEvent reads
// the position anew, so a full repaint is enough.
void ListView::scrollContentsBy(int, int) { viewport()->update(); }

void ListView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  layoutRows();
}

void ListView::keyPressEvent(QKeyEvent* event) {
  const int page = std::max(1, wholeRows() - 1);
  switch (event->key()) {
    case Qt::Key_Up:
      scrollRows(-1);
      break;
    case Qt::Key_Down:
      scrollRows(1);
      break;
    case Qt::Key_PageUp:
      scrollRows(-page);
      break;
    case Qt::Key_PageDown:
      scrollRows(page);
      break;
    case Qt::Key_Home:
      scrollToTop();
      break;
    case Qt::Key_End:
      scrollToEnd();
      break;
    case Qt::Key_Left:
      // Goes through the bar, whose single step is one column; the bar keeps the value in range
      // and its change brings the repaint.
      horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
      break;
    case Qt::Key_Right:
      horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
      break;
    default:
      event->ignore();  // Esc and the rest belong to the window
      return;
  }
  event->accept();
}

void ListView::wheelEvent(QWheelEvent* event) {
  QPoint delta = event->angleDelta();
  // Shift or Alt turns the wheel sideways.
  if (event->modifiers() & (Qt::ShiftModifier | Qt::AltModifier)) delta = QPoint(delta.y(), 0);
  // Parts of a notch are saved up for fine wheels and touchpads: three deltas of 50 make 150,
  // which is one step with 30 left. Division rounds towards zero, so -150 likewise gives -1 and
  // leaves -30.
  wheelRest_ += delta.y();
  const int steps = wheelRest_ / WHEEL_STEP;
  wheelRest_ -= steps * WHEEL_STEP;
  // A positive angle means the wheel was turned away from the user, which moves up, hence the
  // minus sign.
  if (steps != 0) scrollRows(-static_cast<std::int64_t>(steps) * QApplication::wheelScrollLines());
  wheelRestX_ += delta.x();
  const int across = wheelRestX_ / WHEEL_STEP;
  wheelRestX_ -= across * WHEEL_STEP;
  if (across != 0) {
    QScrollBar* horizontal = horizontalScrollBar();
    horizontal->setValue(horizontal->value() -
                         across * QApplication::wheelScrollLines() * columnWidth_);
  }
  event->accept();
}

void ListView::paintEvent(QPaintEvent* event) {
  QPainter painter(viewport());
  painter.fillRect(event->rect(), back_);
  painter.setFont(font());
  painter.setPen(text_);
  const QColor marker = between(back_, text_);
  const int scrolled = horizontalScrollBar()->value();
  // The pixel position is split into a whole column and a rest: 20 with columns of 8 starts at
  // column 2, drawn from x = -4.
  const std::int64_t first = scrolled / columnWidth_;
  const int shift = scrolled % columnWidth_;
  const int columns = visibleColumns();

  // Each character on its column from the font's own glyphs, without
  // shaping (what makes a page cheap to draw); one the font lacks is drawn
  // alone so that a fallback font can show it; a placeholder is a block.
  std::vector<quint32> glyphs;
  std::vector<QPointF> positions;
  std::int64_t row = top_;
  for (int y = 0; y < viewport()->height() && row < rows_.size(); y += rowHeight_) {
    // Rows outside the exposed area are not fetched as text, but the walk still has to step over
    // them. QRect::bottom() is the last row of pixels inside, hence the + 1.
    if (y + rowHeight_ > event->rect().top() && y < event->rect().bottom() + 1) {
      const std::u32string cells = rows_.text(row, first, columns);
      glyphs.clear();
      positions.clear();
      const double baseline = y + ascent_;
      for (std::size_t i = 0; i < cells.size(); ++i) {
        const char32_t c = cells[i];
        // One code point takes one column, so the index gives the place; text() has already
        // widened the tabs.
        const int x = static_cast<int>(i) * columnWidth_ - shift;
        if (c == U' ') continue;
        if (ListRows::isPlaceholder(c)) {
          painter.fillRect(QRect(x + 1, y + 2, columnWidth_ - 2, rowHeight_ - 4), marker);
          continue;
        }
        quint32 glyph = 0;
        // A QChar holds 16 bits, so characters above U+FFFF keep glyph 0 and take the drawText
        // path.
        if (c <= 0xFFFF) {
          const QChar unit(static_cast<char16_t>(c));
          int count = 1;
          if (!raw_.glyphIndexesForChars(&unit, 1, &glyph, &count)) glyph = 0;
        }
        if (glyph == 0) {
          painter.drawText(QPointF(x, baseline), qText(cells, i, i + 1));
          continue;
        }
        glyphs.push_back(glyph);
        positions.push_back(QPointF(x, baseline));
      }
      // One run for the whole row; its positions are already in viewport coordinates, so the run
      // is drawn at the origin.
      if (!glyphs.empty()) {
        QGlyphRun run;
        run.setRawFont(raw_);
        run.setGlyphIndexes(QList<quint32>(glyphs.begin(), glyphs.end()));
        run.setPositions(QList<QPointF>(positions.begin(), positions.end()));
        painter.drawGlyphRun(QPointF(0, 0), run);
      }
    }
    row = rows_.next(row);
  }
}
