// The list viewer's scroll area: draws only the rows on screen, straight
// from ListRows. The vertical bar stands for the place in the file's bytes,
// so no line has to be counted to show any part of it.
#pragma once

#include <QAbstractScrollArea>
#include <QByteArray>
#include <QColor>
#include <QRawFont>
#include <QString>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "dlgpack/list_rows.h"

class ListView : public QAbstractScrollArea {
  Q_OBJECT

 public:
  // Columns beyond this are not shown, whatever a row's length.
  static constexpr std::int64_t MAX_COLUMNS = std::int64_t{1} << 22;

  explicit ListView(QWidget* parent = nullptr);
  ~ListView() override;

  // Opens a regular file for showing; false (and nothing shown) when it
  // cannot be opened or is no regular file (a folder, a device, a pipe).
  // A file whose size the system does not tell (most of /proc and /sys) is
  // read at once as a stream, at most MAX_STREAM_BYTES of it.
  bool open(const QString& path);
  bool open(const QByteArray& nativePath);  // the path's own bytes
  static constexpr std::int64_t MAX_STREAM_BYTES = std::int64_t{16} << 20;
  void setColours(const QColor& back, const QColor& text);

  const ListRows& rows() const { return rows_; }
  std::int64_t top() const { return top_; }  // the first row shown
  std::int64_t firstColumn() const;          // the first column shown
  int wholeRows() const;                     // rows that fit entirely
  int rowHeight() const { return rowHeight_; }
  int columnWidth() const { return columnWidth_; }
  // The rows on screen as UTF-8, each from the first column shown and as wide
  // as the view.
  std::vector<std::string> shownRows() const;

  void scrollRows(std::int64_t count);
  void scrollToTop();
  void scrollToEnd();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  // Lets screen readers read the rows on screen; safe to call more than once.
  static void installAccessibility();
  // Tells a listening screen reader that other rows came to the top.
  void rowsMoved();
  void setTop(std::int64_t row);
  void layoutRows();  // the bars' ranges and the rows' widths after a change
  int valueFor(std::int64_t offset) const;
  std::int64_t offsetFor(int value) const;
  void verticalAction(int action);
  void verticalMoved(int value);
  int visibleColumns() const;

  int fd_ = -1;
  ListRows rows_;
  std::int64_t top_ = 0;
  std::int64_t announcedTop_ = 0;  // the top row a screen reader was last told of
  std::int64_t lastTop_ = 0;       // the top that shows the last row at the bottom
  int lastTopRows_ = -1;           // the rows on screen lastTop_ was found for
  int barMaximum_ = 0;
  std::int64_t widest_ = 0;  // columns of the widest row laid out so far
  std::unordered_map<std::int64_t, std::int64_t> widths_;  // columns of rows met
  int rowHeight_ = 1;
  int columnWidth_ = 1;
  int ascent_ = 0;
  QRawFont raw_;
  int wheelRest_ = 0;
  int wheelRestX_ = 0;
  QColor back_{255, 255, 0};
  QColor text_{0, 0, 0};
};
