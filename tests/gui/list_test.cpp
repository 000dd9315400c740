// The list viewer: its rows over a file's bytes (where rows start, what they
// show) and the real window (keys, wheel, bars, pixels, closing).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QImage>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "core/ansi.h"
#include "dlgpack/dlgpack.h"
#include "dlgpack/list_rows.h"
#include "dlgpack/list_view.h"
#include "dlgpack_helpers.h"
#include "platform/names.h"
#include "platform/testing.h"

namespace {

using dlgpack_test::ModalScript;
using dlgpack_test::traced;

// Rows over bytes held by the test.
struct Bytes {
  // The reader handed to rows keeps this, so a Bytes has to stay where it was made; a copy's rows
  // would go on reading from the first object.
  explicit Bytes(std::string b, std::int64_t maxRow = ListRows::MAX_ROW_BYTES)
      : bytes(std::move(b)),
        rows(
            [this](std::int64_t offset, unsigned char* buffer, std::int64_t count) {
              // A read that runs over the end is shortened: with 13 bytes, an offset of 10 and a
              // count of 64 give 3.
              const std::int64_t n =
                  std::min<std::int64_t>(count, std::int64_t(bytes.size()) - offset);
              // At or past the end the reader answers 0. The test also keeps a negative n from
              // becoming a huge size in memcpy.
              if (n <= 0) return std::int64_t{0};
              std::memcpy(buffer, bytes.data() + offset, static_cast<std::size_t>(n));
              return n;
            },
            std::int64_t(bytes.size()), maxRow) {}
  // Has to stay declared before rows: members are initialised in the order of their declaration,
  // and rows is built from the size of bytes and a reader over them.
  std::string bytes;
  ListRows rows;

  // Walks from offset 0 by next alone. The loop ends because next of the last row gives the size
  // of the file or more.
  std::vector<std::int64_t> starts() const {
    std::vector<std::int64_t> out;
    if (rows.empty()) return out;
    for (std::int64_t r = 0; r < rows.size(); r = rows.next(r)) out.push_back(r);
    return out;
  }
  // The width counts columns on screen, so a row wider than 64 comes back cut unless the caller
  // asks for more.
  std::vector<std::string> texts(int width = 64) const {
    std::vector<std::string> out;
    for (const std::int64_t r : starts()) out.push_back(encodeUtf8(rows.text(r, 0, width)));
    return out;
  }
};

TEST(ListRows, RowsAreLinesWithoutTheirEnds) {
  struct Case {
    std::string bytes;
    std::vector<std::string> rows;
  };
  // A tab fills up to the next multiple of 8: after "a" it is seven spaces wide, after "1234567"
  // just one. The last case gives its length because a plain C string would end at the NUL.
  const Case cases[] = {
      {"", {}},
      {"\n", {""}},
      {"one\ntwo\nthree", {"one", "two", "three"}},  // the last line needs no LF
      {"one\r\ntwo\r\n", {"one", "two"}},            // no empty row after the last LF
      {"a\n\nb\n", {"a", "", "b"}},
      {"cr\ralone\n", {"cr\u240dalone"}},  // a CR not before LF is shown
      {"a\tb\n\tc\n", {"a       b", "        c"}},
      {"1234567\tx", {"1234567 x"}},
      {std::string("a\0b\x01z\x7f", 6), {"a\u2400b\u2401z\u2421"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    const Bytes b(c.bytes);
    EXPECT_EQ(b.texts(), c.rows);
    // Only a file of no bytes is empty; a lone LF already makes one row without text.
    EXPECT_EQ(b.rows.empty(), c.bytes.empty());
  }
}

TEST(ListRows, Utf8OrWindows1252ByTheSample) {
  struct Case {
    std::string bytes;
    bool utf8;
    std::string shown;
  };
  // The byte order mark stands in a literal of its own, because the b of "bom" would otherwise be
  // read as part of the hex escape before it. The mark chooses UTF-8 and is not shown.
  const Case cases[] = {
      {"caf\xc3\xa9 \xe2\x82\xac", true, "café €"},
      {"caf\xe9 \x80", false, "café €"},
      // One bad byte makes the whole sample Windows-1252, good pairs included.
      {"\xc3\xa9 \xe9", false, "Ã© é"},
      {"\xed\xa0\x80", false, "í\u00a0€"},                                // a surrogate is no UTF-8
      {"\xc0\xaf", false, "À¯"},                                          // overlong
      {"\x81\x8d\x8f\x90\x9d", false, "\u2426\u2426\u2426\u2426\u2426"},  // no character
      {"\xef\xbb\xbf"
       "bom",
       true, "bom"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    const Bytes b(c.bytes);
    EXPECT_EQ(b.rows.utf8(), c.utf8);
    // An ASSERT, since the next line reads element 0.
    ASSERT_EQ(b.texts().size(), 1u);
    EXPECT_EQ(b.texts()[0], c.shown);
  }
}

TEST(ListRows, ABadByteBeyondTheSampleShowsAsWindows1252) {
  // The sample is filled with plain ASCII, so it counts as UTF-8 and the odd bytes come just after
  // it.
  std::string bytes(ListRows::ENCODING_SAMPLE, 'a');
  bytes[100] = '\n';
  bytes += "\nz\xe9\xc3\xa9\n";
  const Bytes b(bytes);
  EXPECT_TRUE(b.rows.utf8());
  // The decision for UTF-8 stands, and the fallback works byte by byte: E9 starts no valid
  // sequence here and is shown as Windows-1252, while C3 A9 behind it is still read as one
  // character.
  EXPECT_EQ(b.texts().back(), "zéé");
}

TEST(ListRows, LongLinesAreCutAtMultiplesOfTheRowLength) {
  // Rows of at most 8 bytes: lines of up to 8 stay whole, wherever they lie.
  const Bytes b("0123456789abcdefXYZ\n12345678\nabc\n0123456789", 8);
  EXPECT_EQ(b.texts(), (std::vector<std::string>{"01234567", "89abcdef", "XYZ", "12345678", "abc",
                                                 "0123456", "789"}));
  // Cuts fall at multiples of 8 in the file, not in the line. The last line starts at 33 and has
  // 10 bytes, so it is cut at 40, after 7 bytes. The line at 20 has just 8 bytes and stays whole
  // although 24 lies inside it.
  EXPECT_EQ(b.starts(), (std::vector<std::int64_t>{0, 8, 16, 20, 29, 33, 40}));
}

// Every byte belongs to exactly the row that walking from the start gives it,
// and stepping back retraces stepping forward, on many random files.
TEST(ListRows, RowOfAnyByteAgreesWithWalkingFromTheStart) {
  // The standard fixes the output of mt19937 for a given seed, so a failing round comes back on
  // the next run. Plain remainders are used below because the results of the library's
  // distributions may differ between implementations.
  std::mt19937 random(12345);
  // Both halves of a two-byte character stand here on their own, next to a byte that is é in
  // Windows-1252, so that whole and broken sequences turn up in the same files.
  const char alphabet[] = {'a', 'b', '\n', '\r', '\t', '\xe9', '\xc3', '\xa9'};
  for (int round = 0; round < 300; ++round) {
    const int length = static_cast<int>(random() % 60);
    const int maxRow = 1 + static_cast<int>(random() % 9);
    std::string bytes;
    for (int i = 0; i < length; ++i) {
      // Runs without LF now and then, so that lines get longer than a row.
      const bool longRun = round % 3 == 0;
      // Long runs draw from the first two entries only, a and b, so that such a file is one line
      // without an end.
      bytes += alphabet[random() % (longRun ? 2 : sizeof alphabet)];
    }
    SCOPED_TRACE("maxRow " + std::to_string(maxRow) + ": " + bytes);
    const Bytes b(bytes, maxRow);
    const std::vector<std::int64_t> starts = b.starts();
    for (std::size_t i = 0; i < starts.size(); ++i) {
      // A row reaches to the start of the next one, or to the end of the file, so the rows
      // together cover the file without gaps.
      const std::int64_t end = i + 1 < starts.size() ? starts[i + 1] : b.rows.size();
      EXPECT_LE(end - starts[i], maxRow + 1);  // the LF may come on top
      // An ASSERT ends the test at the first wrong byte instead of reporting the rest of the file
      // as well.
      for (std::int64_t p = starts[i]; p < end; ++p) ASSERT_EQ(b.rows.rowOf(p), starts[i]) << p;
      if (i > 0) {
        EXPECT_EQ(b.rows.previous(starts[i]), starts[i - 1]);
      }
    }
    if (!starts.empty()) {
      EXPECT_EQ(b.rows.lastRow(), starts.back());
      // These files have at most 59 bytes and so fewer than 1000 rows: a move that goes too far
      // has to stop at the last or the first row.
      EXPECT_EQ(b.rows.moved(0, 1000), starts.back());
      EXPECT_EQ(b.rows.moved(starts.back(), -1000), 0);
    }
  }
}

// Lines and characters across the edges of the blocks read, against a plain
// split of the same bytes.
TEST(ListRows, RowsAcrossBlockEdgesMatchAPlainSplit) {
  std::mt19937 random(7);
  std::string bytes;
  std::vector<std::string> expected;
  std::vector<std::int64_t> starts;
  // Three blocks' worth of lines gives several block edges for lines to lie across.
  while (bytes.size() < 3 * ListRows::BLOCK_BYTES) {
    std::string line;
    const int length = static_cast<int>(random() % 3000);
    // The characters of two bytes are spread through the line, so that an edge can also fall
    // inside one.
    for (int i = 0; i < length; ++i) line += i % 7 == 3 ? "\xc3\xa9" : "x";
    // Noted before the line is added, when the size of bytes is still the offset at which the line
    // starts.
    starts.push_back(std::int64_t(bytes.size()));
    bytes += line + (random() % 2 ? "\r\n" : "\n");
    expected.push_back(line);
  }
  const Bytes b(bytes);
  // In Windows-1252 the two-byte characters would show as two signs each and nearly every row
  // below would differ, so the test stops here.
  ASSERT_TRUE(b.rows.utf8());
  EXPECT_EQ(b.starts(), starts);
  std::size_t i = 0;
  for (const std::int64_t start : starts) {
    SCOPED_TRACE(start);
    // The width of 4000 is more than the longest line, 2999 characters, so nothing is cut.
    EXPECT_EQ(encodeUtf8(b.rows.text(start, 0, 4000)), expected[i++]);
    // i has already moved on, hence i - 1. Adding 1 to the size lets the offset also fall on the
    // first byte of the line end, which belongs to the row as well.
    const std::int64_t inside = start + std::int64_t(random() % (expected[i - 1].size() + 1));
    EXPECT_EQ(b.rows.rowOf(inside), start);
  }
}

TEST(ListRows, AFileCutShortWhileShownReadsAsNulBytes) {
  std::string bytes = "first\nsecond\n";
  // The size told to ListRows is two blocks, while the reader has only 13 bytes to give.
  const std::int64_t size = 2 * ListRows::BLOCK_BYTES;
  ListRows rows(
      [&](std::int64_t offset, unsigned char* buffer, std::int64_t count) {
        const std::int64_t n = std::min<std::int64_t>(count, std::int64_t(bytes.size()) - offset);
        // Unlike the reader in Bytes, this one reports a failure past the end, and the rows have
        // to bear that too.
        if (n <= 0) return std::int64_t{-1};
        std::memcpy(buffer, bytes.data() + offset, static_cast<std::size_t>(n));
        return n;
      },
      size);
  EXPECT_EQ(encodeUtf8(rows.text(0, 0, 10)), "first");
  // The first two rows start at 0 and 6, so the third starts at 13, the first byte that can no
  // longer be read.
  const std::int64_t third = rows.next(rows.next(0));
  EXPECT_EQ(encodeUtf8(rows.text(third, 0, 3)), "\u2400\u2400\u2400");
  // The size given at the start still bounds the rows, even though the bytes have gone.
  EXPECT_EQ(rows.lastRow(), rows.rowOf(size - 1));
}

TEST(ListRows, TextFromAColumnOnAndWidths) {
  const Bytes b("\tab\xc3\xa9z\n");
  // The tab takes 8 columns and the four characters after it one each, é included although it has
  // two bytes.
  EXPECT_EQ(b.rows.columns(0), 12);
  // Columns 6 and 7 are the end of the tab, which can be cut in the middle; a and b follow in 8
  // and 9.
  EXPECT_EQ(encodeUtf8(b.rows.text(0, 6, 4)), "  ab");
  EXPECT_EQ(encodeUtf8(b.rows.text(0, 10, 100)), "éz");
  EXPECT_EQ(encodeUtf8(b.rows.text(0, 12, 5)), "");

  // Long plain stretches before the first column shown, then a tab and
  // characters of two bytes.
  const Bytes wide("0123456789abcdefghij\tX\xc3\xa9" + std::string(30, 'q') + "\x01\n");
  // Twenty characters, then a tab up to column 24, X and é, thirty q and one control character
  // make 57 columns.
  EXPECT_EQ(wide.rows.columns(0), 24 + 2 + 30 + 1);
  // Columns 18 and 19 hold i and j, 20 to 23 the tab, 24 to 26 X, é and the first q.
  EXPECT_EQ(encodeUtf8(wide.rows.text(0, 18, 9)), "ij    Xéq");
  // The q run fills columns 26 to 55, so six of them are left from column 50 on.
  EXPECT_EQ(encodeUtf8(wide.rows.text(0, 50, 100)), "qqqqqq\u2401");
}

// The real window, driven while LIST waits.
class ListTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::clearTrace(); }

  // Shows path at (10, 20), 600 x 400, running act on the view, then Esc.
  void show(const std::string& path, const std::function<void(ListView*)>& act,
            std::int32_t lineCount = 7) {
    ModalScript script({[&](QWidget* w) {
      if (w->objectName() != platform::names::LIST) return false;
      auto* view = w->findChild<ListView*>(platform::names::LIST_VIEW);
      if (!view) return false;
      // Kept in the fixture because the window is gone when the test gets to its checks.
      window = w->frameGeometry();
      title = w->windowTitle().toStdString();
      act(view);
      // Esc is sent here and not by act, so that LIST returns even when an ASSERT in act fails:
      // that only leaves act.
      QTest::keyClick(view, Qt::Key_Escape);
      return true;
    }});
    // lineCount is passed on as it is and need not match the file: the first test below shows two
    // lines and still finds 7 in the trace.
    LIST(10, 20, 600, 400, RGB(255, 255, 0), RGB(0, 0, 0), path, lineCount);
    EXPECT_TRUE(script.done());
    EXPECT_TRUE(script.unexpected().empty());
    EXPECT_FALSE(script.timedOut());
  }

  static std::string lines(int n) {
    std::string out;
    for (int i = 1; i <= n; ++i) out += "line " + std::to_string(i) + "\n";
    return out;
  }

  dlgpack_test::Folder folder;
  QRect window;
  std::string title;
};

TEST_F(ListTest, AWindowAtThePlaceInTheColoursGivenTracedWhenShownAndClosed) {
  const std::string path = folder.write("Linkdex.tmp", "   1 yellow\n   2 black\n");
  QImage image;
  std::vector<std::string> shown;
  show(path, [&](ListView* view) {
    shown = view->shownRows();
    // RGB32 gives each pixel full alpha, so pixels can be compared with qRgb values directly.
    image = view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
  });
  EXPECT_EQ(window, QRect(10, 20, 600, 400));
  EXPECT_EQ(title, "LINKDEX.TMP");
  EXPECT_EQ(shown, (std::vector<std::string>{"   1 yellow", "   2 black"}));
  ASSERT_FALSE(image.isNull());
  int black = 0;
  for (int y = 0; y < image.height(); ++y) {
    // The yellow ground has a grey value of 215, far above 64, so only the dark strokes of the
    // text are counted.
    for (int x = 0; x < image.width(); ++x) black += qGray(image.pixel(x, y)) < 64;
  }
  // Two pixels in from the bottom right corner, where two short rows leave nothing but the ground.
  EXPECT_EQ(image.pixel(image.width() - 2, image.height() - 2), qRgb(255, 255, 0));
  EXPECT_GT(black, 20);
  EXPECT_EQ(traced("list"),
            (std::vector<std::string>{"list\tshown\t" + path + "\t10\t20\t600\t400\t7",
                                      "list\tclosed\t" + path}));
}

TEST_F(ListTest, NulAndControlBytesShowAsBlocksAndNeverCutTheLine) {
  // The length of 10 leaves out the LF, so this is also a last line without an end. The literal is
  // split because the e of "end" would otherwise be read as part of the hex escape.
  const std::string path = folder.write("nul.txt", std::string("ab\0\0cd\x07"
                                                               "end\n",
                                                               10));
  std::vector<std::string> shown;
  QImage image;
  int column = 0, row = 0;
  show(path, [&](ListView* view) {
    shown = view->shownRows();
    image = view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    column = view->columnWidth();
    row = view->rowHeight();
  });
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], "ab\u2400\u2400cd\u2407end");
  // The third cell holds a block halfway between the two colours.
  const QRgb middle = image.pixel(2 * column + column / 2, row / 2);
  // Halfway between 255 and 0 is 127.5, rounded down, in red and green; blue is 0 in both colours.
  EXPECT_EQ(middle, qRgb(127, 127, 0));
}

TEST_F(ListTest, InvalidUtf8ShowsAsWindows1252) {
  const std::string path = folder.write("ansi.txt", "Caf\xe9 cr\xe8me \x80 5\n");
  std::vector<std::string> shown;
  show(path, [&](ListView* view) { shown = view->shownRows(); });
  EXPECT_EQ(shown, std::vector<std::string>{"Café crème € 5"});
}

TEST_F(ListTest, AMegabyteLineScrollsSideways) {
  std::string line(1 << 20, 'x');
  // A letter at each thousandth byte makes a position visible: the line starts with "axx", and one
  // column further right it reads "xxx".
  for (std::size_t i = 0; i < line.size(); i += 1000) line[i] = 'a' + (i / 1000) % 26;
  line.replace(line.size() - 4, 4, "TAIL");
  const std::string path = folder.write("wide.txt", "short\n" + line + "\nafter\n");
  int maximum = 0, column = 0;
  std::vector<std::string> start, right, far;
  show(path, [&](ListView* view) {
    start = view->shownRows();
    QTest::keyClick(view, Qt::Key_Right);
    right = view->shownRows();
    QScrollBar* bar = view->horizontalScrollBar();
    maximum = bar->maximum();
    column = view->columnWidth();
    bar->setValue(bar->maximum());
    far = view->shownRows();
  });
  // Three rows mean that the long line was not cut, so ListRows::MAX_ROW_BYTES cannot go below the
  // 1 MiB of this line without breaking the test.
  ASSERT_EQ(start.size(), 3u);
  EXPECT_EQ(start[1].substr(0, 3), "axx");
  EXPECT_EQ(right[1].substr(0, 3), "xxx");
  EXPECT_EQ(right[0], "hort");
  // The bar counts pixels. A view less than 600 pixels wide shows fewer than 600 columns, so at
  // least the rest of the line has to be left to scroll.
  EXPECT_GE(maximum, static_cast<int>(line.size() - 600) * column);
  // At the far right the line's end is on screen and the short rows are empty.
  EXPECT_NE(far[1].find("TAIL"), std::string::npos);
  EXPECT_EQ(far[0], "");
  EXPECT_LT(far[1].size(), 200u);  // drawn only as wide as the view
}

// A file with no line end at all (a binary, a packed data file) shows as rows
// of the longest length a row may have, and End reaches its last bytes.
TEST_F(ListTest, AFileWithoutLineEndsShowsRowsOfTheLongestLength) {
  const std::int64_t rowBytes = ListRows::MAX_ROW_BYTES;
  std::string bytes(static_cast<std::size_t>(3 * rowBytes), 'y');
  // The tail starts at three times the row length, exactly on a cut, and so becomes a fourth row
  // of its own.
  bytes += "tail!";
  const std::string path = folder.write("packed.bin", bytes);
  std::vector<std::int64_t> tops;
  std::vector<std::string> atEnd;
  show(path, [&](ListView* view) {
    tops.push_back(view->top());
    QTest::keyClick(view, Qt::Key_End);
    tops.push_back(view->top());
    atEnd = view->shownRows();
    QTest::keyClick(view, Qt::Key_Up);
    tops.push_back(view->top());
  });
  EXPECT_EQ(tops, (std::vector<std::int64_t>{0, 0, 0}));  // four rows fit on one page
  ASSERT_EQ(atEnd.size(), 4u);
  EXPECT_EQ(atEnd[3], "tail!");
}

TEST_F(ListTest, KeysWheelAndBarMoveTheView) {
  const std::string path = folder.write("many.txt", lines(1000));
  // last is the lowest row that is wholly visible; shownRows may hold one more, cut off by the
  // window's edge.
  struct Seen {
    std::string top;
    std::string last;
  };
  std::vector<Seen> seen;
  int whole = 0;
  show(path, [&](ListView* view) {
    whole = view->wholeRows();
    auto note = [&] {
      const auto rows = view->shownRows();
      seen.push_back({rows.front(), rows[static_cast<std::size_t>(whole) - 1]});
    };
    const auto wheel = [&](int delta) {
      const QPoint at(20, 20);
      // Only the angle is given. In Qt 120 is one notch of a usual wheel, and a negative value
      // moves towards the end of the file.
      QWheelEvent e(at, view->viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
      QApplication::sendEvent(view->viewport(), &e);
    };
    // The numbers beside these steps are the indices into seen that the checks below use, so a new
    // step in between shifts all that follow.
    note();                               // 0
    QTest::keyClick(view, Qt::Key_Down);  // 1
    note();
    QTest::keyClick(view, Qt::Key_PageDown);  // 2
    note();
    QTest::keyClick(view, Qt::Key_Up);  // 3
    note();
    QTest::keyClick(view, Qt::Key_End);  // 4
    note();
    QTest::keyClick(view, Qt::Key_PageUp);  // 5
    note();
    QTest::keyClick(view, Qt::Key_Home);  // 6
    note();
    wheel(-120);  // 7
    note();
    // The view has to remember this half, because the next one completes the notch and then moves
    // it.
    wheel(-60);  // 8: half a notch does nothing yet
    note();
    wheel(-60);  // 9
    note();
    wheel(120);  // 10
    note();
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());  // 11
    note();
    view->verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);  // 12
    note();
  });
  ASSERT_GE(whole, 10);
  // The lines per notch are a desktop setting, so they are asked for instead of assumed. From here
  // on the name hides the fixture's lines().
  const int lines = QApplication::wheelScrollLines();
  auto line = [](int n) { return "line " + std::to_string(n); };
  ASSERT_EQ(seen.size(), 13u);
  EXPECT_EQ(seen[0].top, line(1));
  EXPECT_EQ(seen[1].top, line(2));
  EXPECT_EQ(seen[2].top, line(2 + whole - 1));
  EXPECT_EQ(seen[3].top, line(1 + whole - 1));
  EXPECT_EQ(seen[4].last, line(1000));
  EXPECT_EQ(seen[4].top, line(1000 - whole + 1));
  EXPECT_EQ(seen[5].top, line(1000 - whole + 1 - (whole - 1)));
  EXPECT_EQ(seen[6].top, line(1));
  EXPECT_EQ(seen[7].top, line(1 + lines));
  EXPECT_EQ(seen[8].top, line(1 + lines));
  EXPECT_EQ(seen[9].top, line(1 + 2 * lines));
  EXPECT_EQ(seen[10].top, line(1 + lines));
  EXPECT_EQ(seen[11].last, line(1000));
  EXPECT_EQ(seen[12].top, line(1000 - whole));
}

TEST_F(ListTest, TheCloseBoxClosesItToo) {
  const std::string path = folder.write("a.txt", "a\n");
  // Takes the first window that comes, without looking at its name, and closes it; the trace must
  // end just as it does after Esc.
  ModalScript script({[](QWidget* w) {
    w->close();
    return true;
  }});
  LIST(0, 0, 300, 200, RGB(255, 255, 0), RGB(0, 0, 0), path, 2);
  EXPECT_TRUE(script.done());
  EXPECT_EQ(traced("list").back(), "list\tclosed\t" + path);
}

TEST_F(ListTest, AnEmptyFileShowsAnEmptyList) {
  const std::string path = folder.write("empty.txt", "");
  // Starts out filled, so that an empty list at the end proves the view was asked.
  std::vector<std::string> shown{"not yet"};
  show(path, [&](ListView* view) {
    shown = view->shownRows();
    // With no row to go to, both keys have to leave the view as it is.
    QTest::keyClick(view, Qt::Key_End);
    QTest::keyClick(view, Qt::Key_Down);
  });
  EXPECT_TRUE(shown.empty());
}

TEST_F(ListTest, AFileThatCannotBeOpenedGetsAMessageAndNothingElse) {
  ::mkfifo(folder.at("pipe").c_str(), 0644);
  folder.makeFolder("folder");
  // Missing, a folder, and a named pipe. A plain open of a pipe for reading would wait until
  // somebody writes to it, so the pipe also checks that LIST does not hang.
  const std::string cases[] = {folder.at("missing.txt"), folder.at("folder"), folder.at("pipe")};
  for (const std::string& path : cases) {
    SCOPED_TRACE(path);
    platform::clearTrace();
    std::string text;
    ModalScript script({[&](QWidget* w) {
      // Refuses a list window, should one come up in place of the message.
      if (w->objectName() != "BWCCMessageBox") return false;
      text = w->property("text").toString().toStdString();
      w->findChild<QAbstractButton*>(platform::names::OK_BUTTON)->click();
      return true;
    }});
    LIST(0, 0, 300, 200, RGB(255, 255, 0), RGB(0, 0, 0), path, 1);
    EXPECT_TRUE(script.done());
    EXPECT_TRUE(script.unexpected().empty());
    // The message names only the last part of the path, in capitals: "PIPE cannot be opened to
    // show it!".
    const std::string name = path.substr(path.find_last_of('/') + 1);
    std::string upper;
    // toupper is defined only for values of unsigned char and EOF, and a plain char may be
    // negative.
    for (char c : name) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(text, upper + " cannot be opened to show it!");
    // Neither shown nor closed may be traced for a file that never got a window.
    EXPECT_TRUE(traced("list").empty());
  }
}

}  // namespace

// The kernel's files tell no size: they are read as a stream, so what a
// count of their lines found is shown.
TEST_F(ListTest, AFileWithoutASizeIsShownAsAStream) {
  // The first line is read here directly, to have something to compare the view with.
  std::ifstream in("/proc/self/mountinfo");
  std::string first;
  ASSERT_TRUE(std::getline(in, first));
  std::vector<std::string> rows;
  // Starts as true, so the test also fails if the view never came up.
  bool empty = true;
  show("/proc/self/mountinfo", [&](ListView* view) {
    empty = view->rows().empty();
    rows = view->shownRows();
  });
  EXPECT_FALSE(empty);
  ASSERT_FALSE(rows.empty());
  // Only the start is compared, since the view gives back no more of a row than fits its width.
  EXPECT_EQ(rows[0].substr(0, 20), first.substr(0, 20));
}

// A screen reader reads the rows on screen through the text interface, never
// the whole file, with the caret on the top row; moving the view says the
// line that came to the top, and a caret moved by the reader moves the view.
TEST_F(ListTest, AScreenReaderReadsTheRowsOnScreenAndHearsTheNewTopLine) {
  const std::string path = folder.write("listing.txt", lines(5000));
  QString name, whole, first, atCaret, afterDown, atEnd, afterCaretMove;
  int characters = 0, rowsShown = 0;
  std::vector<std::string> spoken;
  show(path, [&](ListView* view) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(view);
    ASSERT_NE(iface, nullptr);
    QAccessibleTextInterface* text = iface->textInterface();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(iface->role(), QAccessible::Document);
    EXPECT_TRUE(iface->state().readOnly);
    name = iface->text(QAccessible::Name);
    characters = text->characterCount();
    whole = text->text(0, characters);
    rowsShown = static_cast<int>(view->shownRows().size());
    int start = 0, end = 0;
    // Trimmed because the text at a line boundary may bring its line end along.
    first = text->textAtOffset(0, QAccessible::LineBoundary, &start, &end).trimmed();
    atCaret = text->textAtOffset(text->cursorPosition(), QAccessible::LineBoundary, &start, &end)
                  .trimmed();

    // Switched on only after the first readings, and with a fresh trace, so that the first spoken
    // line is the one caused by the Down key.
    platform::seams().screenReader = true;
    platform::clearTrace();
    QTest::keyClick(view, Qt::Key_Down);
    afterDown = text->textAtOffset(0, QAccessible::LineBoundary, &start, &end).trimmed();
    QTest::keyClick(view, Qt::Key_End);
    // The text after the last line break is the lowest row on screen; the text itself ends without
    // a break.
    atEnd = text->text(0, text->characterCount()).section(QLatin1Char('\n'), -1);
    QTest::keyClick(view, Qt::Key_Home);
    text->setCursorPosition(
        static_cast<int>(text->text(0, text->characterCount()).indexOf("line 4")));
    afterCaretMove = text->textAtOffset(0, QAccessible::LineBoundary, &start, &end).trimmed();
    spoken = traced("spoken");
    // The fixture has no TearDown, so the seam is put back here before another test can run with
    // it.
    platform::resetSeams();
  });
  EXPECT_EQ(name, "LISTING.TXT");
  EXPECT_EQ(first, "line 1");
  EXPECT_EQ(atCaret, "line 1") << "the caret stands on the current line";
  EXPECT_EQ(whole.count(QLatin1Char('\n')) + 1, rowsShown) << "the rows on screen, no more";
  EXPECT_LT(characters, 20 * rowsShown);
  EXPECT_EQ(afterDown, "line 2");
  EXPECT_EQ(atEnd, "line 5000");
  EXPECT_EQ(afterCaretMove, "line 4");
  // Down, End, Home and the caret each move the top row. Only the first and the last announcement
  // are checked exactly.
  ASSERT_GE(spoken.size(), 3u);
  EXPECT_EQ(spoken[0], "spoken\tline\tline 2");
  EXPECT_EQ(spoken.back(), "spoken\tline\tline 4");
}
