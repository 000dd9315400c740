// import as a user runs it on the files address books, browsers and
// bookmarking services write: every address kept exactly or written whole to
// the rejects file, the format told from the content, and hostile files
// answered with a message and the target untouched.
#include <gtest/gtest.h>
#include <lz4.h>
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli_files.h"
#include "core/ansi.h"
#include "core/index_store.h"
#include "core/listing.h"

namespace {

using namespace clifiles;

// Runs the command-line import inside a temporary work folder and compares what it leaves there,
// byte for byte where it can, with an index built in memory by idx() from entry() values. The
// usual path through a test is to write or pick an input, call cli(), then check the exit code, a
// phrase of stderr, the index file and the rejects file. Import supplies the shortened cli() and
// the folder listing; Places adds a browser database built with SQLite. Many tests are a table of
// cases and a loop whose passes share one folder, so leftovers from one pass have to be removed or
// named apart before the next.
const std::string SHAPES = FIXTURES "/imports/";

// UTF-8 text as UTF-16, little-endian with a byte-order mark or big-endian without.
std::string utf16(const std::string& utf8, bool little, bool mark) {
  // The two flags are independent, and the card test uses the four combinations. Neither mark
  // holds a zero byte, so building the string from a plain literal keeps both bytes.
  std::string out = mark ? (little ? "\xFF\xFE" : "\xFE\xFF") : "";
  for (const char32_t c : decodeUtf8(utf8)) {
    // Appends one 16-bit unit, low byte first for little-endian. 'Ł' is U+0141 and becomes 41 01
    // or 01 41.
    auto unit = [&](char32_t u) {
      const char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
      out += little ? lo : hi;
      out += little ? hi : lo;
    };
    // A character beyond 16 bits needs a surrogate pair. For U+1F600, 0xF600 is left after the
    // subtraction; its upper bits 0x3D give D83D and its lower ten bits 0x200 give DE00.
    if (c >= 0x10000) {
      unit(0xD800 + ((c - 0x10000) >> 10));
      unit(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      unit(c);
    }
  }
  return out;
}

// A backup as the profile keeps it: the magic, the size and one LZ4 block.
std::string jsonlz4(const std::string& json) {
  // The bound is the worst case for incompressible input, so the compressor always has room; the
  // unused tail must be cut afterwards or it would be stored as part of the block.
  std::string block(static_cast<std::size_t>(LZ4_compressBound(static_cast<int>(json.size()))),
                    '\0');
  const int size = LZ4_compress_default(json.data(), block.data(), static_cast<int>(json.size()),
                                        static_cast<int>(block.size()));
  // The block's real length is stored nowhere in the file: it runs to the end, so the buffer has
  // to shrink to what was written.
  block.resize(static_cast<std::size_t>(size));
  // The length is given because the magic ends in a zero byte; without it the string would stop
  // after seven characters.
  std::string out("mozLz40\0", 8);
  // Four bytes of uncompressed size, lowest first; the cast keeps the low byte of each shifted
  // value. A size of 0x1234 is written as 34 12 00 00.
  for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>(json.size() >> shift);
  return out + block;
}

// Shared base of the import tests. Its cli() hides the one in CliFolder and fills in that one's
// middle argument with an empty value, so a test passes just the arguments and, if it needs to, an
// input. The work folder itself, dir and path(), comes from CliFolder.
class Import : public CliFolder {
 protected:
  // The qualified call is needed: this declaration hides the base's cli by name, so an unqualified
  // call would not find the three-argument form.
  CliRun cli(std::vector<std::string> args, const std::string& input = "") {
    return CliFolder::cli(std::move(args), {}, input);
  }
  // The files in the work folder.
  std::vector<std::string> files() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename());
    // A directory is listed in no particular order; sorting lets a test compare the result with a
    // fixed list.
    std::sort(names.begin(), names.end());
    return names;
  }
};

// Each shape people export: what the index holds, what the rejects file holds
// (every address whole), and what the summary names. The counts per fixture:
// entries imported, addresses rejected, items skipped.
TEST_F(Import, EveryExportShapeImportsAndKeepsEveryAddress) {
  // One row per fixture. The summary phrases are searched for one by one, so their order in the
  // row doesn't matter, while the kept entries must make up the entire index.
  const struct {
    const char* fixture;
    std::vector<IndexEntry> kept;
    const char* rejectsName;            // empty: none
    std::vector<std::string> rejected;  // each address, whole, in the rejects file
    std::vector<std::string> summary;   // phrases of the report
  } cases[] = {
      {"google-old.csv",
       {entry("Ann Example", "ann@home.example", "Met at the fair"),
        entry("Ann Example", "ann@old.example", "Met at the fair"),
        entry("Ann Example", "ann@work.example", "Met at the fair"),
        entry("Bob Q. Builder", "bob@example.org")},
       "",
       {},
       {"4 entries imported", "1 item skipped", "line 4: a contact without an e-mail address",
        "columns not used: Nickname, Birthday, Group Membership, E-mail 1 - Type, E-mail 2 - "
        "Type, Phone 1 - Type, Phone 1 - Value"}},
      {"google.csv",
       {entry("Carla Ortiz", "carla@work.example", "Likes tea, not coffee"),
        entry("Carla Ortiz", "carla@home.example", "Likes tea, not coffee"),
        entry("Lukasz Zólw", "lukasz@example.pl")},
       "",
       {},
       {"3 entries imported", "'Ł' as 'L', 'Ż' as 'Z', 'ł' as 'l'",
        "(1 field written in Latin letters)", "Organization Name, Organization Title"}},
      {"outlook.csv",
       {entry("Dana Scully", "dana@fbi.example", "Trust no one and nothing"),
        entry("Dana Scully", "dscully@home.example", "Trust no one and nothing")},
       "",
       {},
       {"2 entries imported", "columns not used: Title, Suffix", "E-mail Display Name"}},
      {"thunderbird.csv",
       {entry("Eve A.", "eve@example.net", "Neighbour"), entry("Frank Zed", "frank@example.net"),
        entry("Frank Zed", "frank2@example.net")},
       "",
       {},
       {"3 entries imported", "Screen Name, Work Phone"}},
      {"pocket.csv",
       {entry("https://untitled.example/page", "https://untitled.example/page"),
        entry("Short", "https://short.example/")},
       "pocket.rejects.csv",
       {"https://read.example/articles/2024/the-long-read?utm_source=pocket_mylist&utm_medium="
        "web"},
       {"2 entries imported", "line 2: address: has 88 characters, more than the 60",
        "1 address the index cannot hold written to", "columns not used: time_added, status"}},
      {"instapaper.csv",
       {entry("A story", "https://paper.example/story", "Unread")},
       "instapaper.rejects.csv",
       {"https://paper.example/very/long/path/to/a/story/that/does/not/fit/into/sixty/bytes"},
       {"1 entry imported", "columns not used: Selection, Timestamp"}},
      {"bookmarks.csv",
       {entry("Tools", "https://tools.example/", "[tools, build]: Handy"),
        entry("Guide", "https://docs.example/guide?fbclid=abc123&page=2&gclid=xyz", "[docs]")},
       "",
       {},
       {"2 entries imported into", "0 duplicates skipped, 0 items skipped, 0 fields changed"}},
      {"contacts-2.1.vcf",
       {entry("Piotr Iksiñski", "piotr.iksinski@example.org",
              "Café on the corner, a very long note that goes on past one line"),
        entry("John Doé", "john@example.com"), entry("John Doé", "john@work.example"),
        entry("Cr Only", "cr@example.org")},
       "",
       {},
       {"4 entries imported", "0 fields changed; TEL 3, ADR 2 not carried"}},
      {"tagged.html",
       {entry("Build tools", "https://build.example/", "Dev / C++ [tools, build]"),
        entry("Described", "https://described.example/",
              "Dev / C++ [reading]: A page worth reading"),
        entry("https://untitled-link.example/", "https://untitled-link.example/", "Dev / C++"),
        entry("Japanese host", "https://xn--wgv71a.example/?q=%E6%9D%B1")},
       "tagged.rejects.html",
       {"https://social.example/user/someone/a-bookmark-with-a-very-long-address-indeed",
        "https://news.example/item?id=7&amp;utm_source=newsletter&amp;utm_campaign=x&amp;mc_eid=42",
        "https://日本.example/パス/とても/長い/道/です/から/入らない/でしょう"},
       {"4 entries imported", "1 field changed", "3 addresses the index cannot hold",
        "line 18: address: 3 characters the index cannot hold, stored in the form browsers use",
        "line 19: address: has 214 characters"}},
      {"backup.json",
       {entry("Weather", "https://weather.example/", "[forecast, daily]"),
        entry("Reference", "https://cpp.example/ref", "Dev / C++ [tools, build]"),
        entry("https://untitled.example/", "https://untitled.example/", "Bookmarks Toolbar"),
        entry("Bücher", "https://bücher.example/straße?q=ä", "Other Bookmarks")},
       "backup.rejects.html",
       {"https://long.example/a/path/that/is/far/too/long/for/the/sixty/bytes/of/an/address"},
       {"4 entries imported", "1 item skipped", "bookmark 7: a saved query"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fixture);
    // Target and rejects file both take their names from the fixture's stem, which keeps the
    // imports of this loop apart in one folder: pocket.csv gives pocket.idx and
    // pocket.rejects.csv.
    const std::string stem = fs::path(c.fixture).stem().string();
    const std::string target = path(stem + ".idx");
    const CliRun run = cli({"import", SHAPES + c.fixture, "-o", target});
    EXPECT_EQ(run.code, CODE_DONE) << run.err;
    // Compares the complete file, so an extra, missing or altered entry fails even when the
    // summary reads right.
    EXPECT_EQ(readFile(target), idx(c.kept)) << run.err;
    for (const std::string& phrase : c.summary) {
      EXPECT_NE(run.err.find(phrase), std::string::npos) << phrase << "\n" << run.err;
    }
    // An empty name in the table means that no rejects file may appear; it is also why the file is
    // read only when one is expected.
    const bool rejecting = *c.rejectsName != '\0';
    const std::string rejects = rejecting ? readFile(path(c.rejectsName)) : "";
    // Where rejects are expected the file must hold something; a missing one and an empty one both
    // fail here.
    EXPECT_EQ(rejects.empty(), !rejecting);
    // Catches a rejects file under a name the table doesn't give, such as one with the wrong
    // extension. The dot after the stem in the prefix keeps google from matching files of
    // google-old.
    for (const std::string& name : files()) {
      EXPECT_TRUE(name.rfind(stem + ".rejects.", 0) != 0 || name == c.rejectsName) << name;
    }
    // The expected strings are in the escaping of the rejects format: an HTML file has '&amp;'
    // where the address has '&', and a CSV file keeps the plain '&'.
    for (const std::string& address : c.rejected) {
      EXPECT_NE(rejects.find(address), std::string::npos) << address << "\n" << rejects;
    }
  }
}

// The rejects file reads back as the entries it holds: imported again, it
// gives the same addresses, whole, and --tidy gets the tracked one in.
TEST_F(Import, TheRejectsFileGivesBackTheFullAddresses) {
  // The order counts: backup.json comes last because the checks after the loop use the
  // first.rejects.html its pass leaves in the folder.
  for (const char* fixture : {"tagged.html", "pocket.csv", "backup.json"}) {
    SCOPED_TRACE(fixture);
    // Starts from an empty folder, so the default name first.rejects.* is free. With an earlier
    // one present the import would take a numbered name and the path below would point to the
    // wrong file.
    fs::remove_all(dir);
    fs::create_directory(dir);
    const std::string stem = fs::path(fixture).stem().string();
    ASSERT_EQ(cli({"import", SHAPES + fixture, "-o", path("first.idx")}).code, CODE_DONE);
    // Bookmark backups are JSON, but their rejects are written as HTML; CSV input keeps CSV. That
    // is why the extension is chosen here and not copied from the fixture.
    const std::string rejects =
        path(std::string("first.rejects.") + (stem == "pocket" ? "csv" : "html"));
    const CliRun again = cli({"import", rejects, "-o", path("second.idx"), "--rejects",
                              path("again" + fs::path(rejects).extension().string())});
    EXPECT_EQ(again.code, CODE_DONE) << again.err;
    // What was too long once is too long again, so the second import rejects the same entries and
    // must write an identical file. Byte equality shows that nothing is lost or escaped twice on
    // the way.
    EXPECT_EQ(readFile(path("again" + fs::path(rejects).extension().string())), readFile(rejects));
  }
  // The rejects file never replaces the input or the index.
  fs::copy_file(path("first.rejects.html"), path("web.rejects.html"));
  // Kept to show later that the file never changes. Its name is the one an import into web.idx
  // would choose for its own rejects, which sets up the collision tested below.
  const std::string input = readFile(path("web.rejects.html"));
  // Two ways to name a file already in use: --rejects equal to the index to be written, and
  // --rejects equal to the file being read.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"import", path("first.rejects.html"), "-o", path("web.idx"),
                                 "--rejects", path("web.idx")},
        {"import", path("first.rejects.html"), "-o", path("web.idx"), "--rejects",
         path("first.rejects.html")}}) {
    const CliRun run = cli(args);
    EXPECT_EQ(run.code, CODE_ERROR) << run.err;
    EXPECT_NE(run.err.find("give --rejects another file; nothing imported"), std::string::npos)
        << run.err;
    // The refusal has to come before any writing, so neither the copy nor an index may show a
    // trace of the attempt.
    EXPECT_EQ(readFile(path("web.rejects.html")), input);
    EXPECT_FALSE(fs::exists(path("web.idx")));
  }
  // An earlier import's rejects file is kept: the next takes a free name, and
  // reading a rejects file back never writes over it.
  const CliRun next = cli({"import", path("web.rejects.html"), "-o", path("web.idx")});
  // Here the input itself sits at the default rejects name for web.idx. The import must leave it
  // alone and use web.rejects-2.html, whose content equals the input because each entry is
  // rejected again.
  EXPECT_EQ(readFile(path("web.rejects.html")), input);
  EXPECT_EQ(readFile(path("web.rejects-2.html")), input) << next.err;
  // The name was not the user's choice, so the message has to tell where the rejects went.
  EXPECT_NE(next.err.find("web.rejects-2.html"), std::string::npos) << next.err;
  // Without its tracking parameters the read-later link fits.
  const CliRun tidy = cli({"import", SHAPES + "pocket.csv", "-o", path("tidy.idx"), "--tidy"});
  EXPECT_EQ(tidy.code, CODE_DONE) << tidy.err;
  // Without --tidy the same fixture gives two entries and one reject; the shortened link is the
  // third.
  EXPECT_NE(tidy.err.find("3 entries imported"), std::string::npos) << tidy.err;
  EXPECT_NE(tidy.err.find("1 address shortened by --tidy"), std::string::npos) << tidy.err;
  EXPECT_EQ(readFile(path("tidy.idx")),
            idx({entry("A long read", "https://read.example/articles/2024/the-long-read",
                       "[reading, longform]"),
                 entry("https://untitled.example/page", "https://untitled.example/page"),
                 entry("Short", "https://short.example/")}));
  // With nothing rejected, no rejects file is made, not even one with just a header.
  EXPECT_FALSE(fs::exists(path("tidy.rejects.csv")));
  // One still too long says so, and its rejects row keeps the address as read.
  const std::string tracked = "https://t.example/" + std::string(50, 'p') + "?utm_source=feed";
  // 18 characters of scheme and host plus 50 of path make 68, over the limit of 60 before the
  // query is counted.
  writeFile(dir / "long.csv", "url,title\n" + tracked + ",Long\n");
  const CliRun longer = cli({"import", path("long.csv"), "-o", path("long.idx"), "--tidy"});
  EXPECT_EQ(longer.code, CODE_DONE) << longer.err;
  // The length reported is that of the shortened address, 68, not the 84 of the address as read:
  // it tells the user that removing parameters was tried and was not enough.
  EXPECT_NE(longer.err.find("line 2: address: has 68 characters, more than the 60 an address "
                            "holds, even without its tracking parameters; written to"),
            std::string::npos)
      << longer.err;
  // Shortening is for the index alone; a reject must keep its query.
  EXPECT_NE(readFile(path("long.rejects.csv")).find(tracked), std::string::npos);
}

TEST_F(Import, TidyRemovesOnlyTrackingParameters) {
  // Covers the edges of the removal: the '?' goes when no parameter is left, names match in any
  // case, a fragment is left alone even if it looks like a query, and 'butm_source' shows that the
  // prefix must start the name. A removed parameter takes one separator with it, so
  // '?x=1&&utm_x=1' keeps the empty parameter as '?x=1&'.
  const struct {
    const char* address;
    const char* tidy;
  } cases[] = {
      {"https://a.example/?utm_source=x&utm_medium=y", "https://a.example/"},
      {"https://a.example/p?id=7&fbclid=1&gclid=2#top", "https://a.example/p?id=7#top"},
      {"https://a.example/?mc_cid=1&mc_eid=2&igshid=3&keep=1", "https://a.example/?keep=1"},
      {"https://a.example/#frag?utm_source=x", "https://a.example/#frag?utm_source=x"},
      {"https://a.example/?UTM_Source=x&q=utm_source", "https://a.example/?q=utm_source"},
      {"https://a.example/?butm_source=1", "https://a.example/?butm_source=1"},
      // Separated by ';' too; what is kept stays as written, empty parameters included.
      {"https://a.example/?a=&b&utm_x=1;c=2", "https://a.example/?a=&b;c=2"},
      {"https://a.example/?x=1&&utm_x=1", "https://a.example/?x=1&"},
  };
  // The header is what fixes the comma as separator, so the ';' inside one of the addresses stays
  // part of its field.
  std::string csv = "url,title\n";
  std::vector<IndexEntry> expected;
  int n = 0;
  for (const auto& c : cases) {
    // Numbered names keep the entries distinct, as two of the cases could otherwise not be told
    // apart by the reader of a failure.
    const std::string name = "n" + std::to_string(++n);
    csv += std::string(c.address) + "," + name + "\n";
    expected.push_back(entry(name, c.tidy));
  }
  writeFile(dir / "in.csv", csv);
  const CliRun run = cli({"import", path("in.csv"), "-o", path("web.idx"), "--tidy"});
  EXPECT_EQ(run.code, CODE_DONE) << run.err;
  EXPECT_EQ(readFile(path("web.idx")), idx(expected));
  // Eight cases, of which the fragment one and 'butm_source' stay as they were; an unchanged
  // address must not be counted as shortened.
  EXPECT_NE(run.err.find("6 addresses shortened by --tidy"), std::string::npos) << run.err;
  // Too long even without them: the rejects file has the address as it was read.
  const std::string tracked =
      "https://a.example/" + std::string(50, 'p') + "?utm_source=x&fbclid=y";
  writeFile(dir / "long.csv", "url,title\n" + tracked + ",Long\n");
  const CliRun rejected = cli({"import", path("long.csv"), "-o", path("long.idx"), "--tidy"});
  EXPECT_EQ(rejected.code, CODE_DONE) << rejected.err;
  // Pins the CSV rejects layout exactly: a header, CRLF line ends, and an empty last field for the
  // missing note.
  EXPECT_EQ(readFile(dir / "long.rejects.csv"), "name,address,what\r\nLong," + tracked + ",\r\n");
}

// The separator is found from the header, the line ends are any of three and
// a byte-order mark is passed over: every form gives the same index.
TEST_F(Import, CsvSeparatorsLineEndsAndMarks) {
  // The '|' stands for the separator under test and is replaced below. The last row has neither
  // title nor tags, so its address becomes its name and no brackets are written.
  const std::vector<std::string> rows = {"url|title|tags", "https://a.example/|A \"q\"|x",
                                         "https://b.example/||"};
  const std::string expected = idx({entry("A \"q\"", "https://a.example/", "[x]"),
                                    entry("https://b.example/", "https://b.example/")});
  // Three separators, three line ends, with and without a mark: 18 files that must give one index.
  for (const char* separator : {",", ";", "\t"}) {
    for (const char* end : {"\n", "\r", "\r\n"}) {
      for (const bool mark : {false, true}) {
        std::string csv = mark ? "\xEF\xBB\xBF" : "";
        for (const std::string& row : rows) {
          std::string line = row;
          // Replaces until no '|' is left. It ends because none of the separators contains a '|'
          // itself.
          for (std::size_t at; (at = line.find('|')) != std::string::npos;)
            line.replace(at, 1, separator);
          if (line.find('"') != std::string::npos) {
            // Quotes inside a field have to be doubled and the field quoted as a whole: the five
            // characters A "q" become "A ""q""".
            line.replace(line.find("A \"q\""), 5, "\"A \"\"q\"\"\"");
          }
          csv += line + end;
        }
        // For "\r" alone end[1] is the terminating zero, which tells CR from CRLF.
        SCOPED_TRACE(std::string("separator ") + (separator[0] == '\t' ? "tab" : separator) +
                     (end[0] == '\r' ? (end[1] ? " CRLF" : " CR") : " LF") + (mark ? " BOM" : ""));
        writeFile(dir / "in.csv", csv);
        // An import adds to an index that exists and skips duplicates, so a leftover from the last
        // pass would make this one succeed without reading anything.
        fs::remove(dir / "web.idx");
        const CliRun run = cli({"import", path("in.csv"), "-o", path("web.idx")});
        EXPECT_EQ(run.code, CODE_DONE) << run.err;
        EXPECT_EQ(readFile(dir / "web.idx"), expected) << run.err;
      }
    }
  }
}

// A card in UTF-16, with a mark or without, reads as the same card in UTF-8.
TEST_F(Import, Utf16CardsReadAsTheirText) {
  const std::string card =
      "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Zoë Łódź 😀\r\nEMAIL;TYPE=home:zoe@example.org\r\nNOTE:"
      "Ünïcode\r\nEND:VCARD\r\n";
  // 'ë' and 'ó' are kept, 'Ł' and 'ź' become plain letters, and the emoji turns into a single '?'.
  // One mark and not two shows that its surrogate pair was joined into one character.
  const std::string expected = idx({entry("Zoë Lódz ?", "zoe@example.org", "Ünïcode")});
  for (const bool little : {true, false}) {
    for (const bool mark : {true, false}) {
      SCOPED_TRACE(std::string(little ? "LE" : "BE") + (mark ? " with mark" : " without"));
      writeFile(dir / "card.vcf", utf16(card, little, mark));
      // Removed for the same reason as in the CSV test: a stale index would hide a card that was
      // not read.
      fs::remove(dir / "mail.idx");
      const CliRun run = cli({"import", path("card.vcf"), "-o", path("mail.idx")});
      EXPECT_EQ(run.code, CODE_DONE) << run.err;
      EXPECT_EQ(readFile(dir / "mail.idx"), expected) << run.err;
    }
  }
  // Letters beyond Latin-1 near the start have no zero byte: still UTF-16.
  const std::string early =
      "BEGIN:VCARD\r\nFN:Łukasz Żółw\r\nEMAIL:lz@example.org\r\nEND:VCARD\r\n";
  // Tried without a mark only, since with one the encoding would not have to be worked out from
  // the bytes.
  for (const bool little : {true, false}) {
    SCOPED_TRACE(little ? "early LE" : "early BE");
    writeFile(dir / "card.vcf", utf16(early, little, false));
    fs::remove(dir / "mail.idx");
    const CliRun run = cli({"import", path("card.vcf"), "-o", path("mail.idx")});
    EXPECT_EQ(run.code, CODE_DONE) << run.err;
    // Both letters outside Latin-1 are written plainly, while 'ó' stays; wrong byte order would
    // give other characters altogether.
    EXPECT_EQ(readFile(dir / "mail.idx"), idx({entry("Lukasz Zólw", "lz@example.org")})) << run.err;
  }
}

// vCard lines the old readers misread: a soft line break inside an address,
// a quoted parameter holding ':' and ';', the three charsets, and CR line ends.
TEST_F(Import, VcardSoftBreaksQuotedParametersAndCharsets) {
  // The first card ends its lines with CR and the second with LF, in the same file. A '=' at the
  // end of a line joins it to the next, once inside the name and once inside the address. In
  // windows-1252, F6, FC and 80 are 'ö', 'ü' and '€'. The literal is split after \xED because the
  // following 'a' would otherwise be taken as another hex digit.
  writeFile(dir / "in.vcf",
            "BEGIN:VCARD\rVERSION:2.1\rFN;ENCODING=QUOTED-PRINTABLE;CHARSET=windows-1252:J=F6rg="
            "\r M=FCller =80\rEMAIL;ENCODING=QUOTED-PRINTABLE:joerg.mueller@exa=\rmple.org\r"
            "EMAIL;TYPE=\"home\";PREF=1:colon@example.org\rEND:VCARD\r"
            "BEGIN:VCARD\nVERSION:2.1\nFN;CHARSET=ISO-8859-1:Ana Mar\xED"
            "a\nEMAIL:ana@example.org\n"
            "NOTE;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=E2=82=AC 5\nNOTE:second\nEND:VCARD\n");
  const CliRun run = cli({"import", path("in.vcf"), "-o", path("mail.idx")});
  EXPECT_EQ(run.code, CODE_DONE) << run.err;
  // Two EMAIL lines in one card give two entries that share the name. The quoted-printable bytes
  // E2 82 AC are one '€' when read as UTF-8.
  EXPECT_EQ(readFile(dir / "mail.idx"), idx({entry("Jörg Müller €", "joerg.mueller@example.org"),
                                             entry("Jörg Müller €", "colon@example.org"),
                                             entry("Ana María", "ana@example.org", "€ 5")}));
  // An entry takes one note: the first is stored and the second is counted in the summary instead
  // of vanishing silently.
  EXPECT_NE(run.err.find("; NOTE 1 not carried"), std::string::npos) << run.err;
}

// A file that is not the format named, or none at all, is refused with what
// it looks like; an input without an entry writes nothing. Never a file made.
TEST_F(Import, WrongInputIsRefusedAndNothingIsWritten) {
  // The length of 20 is spelled out because the header has zero bytes, at which a plain literal
  // would be cut.
  const std::string png =
      std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x01", 20) + std::string(64, '\0');
  // Two outcomes are told apart: CODE_ERROR when the content is not something import can read,
  // CODE_NOTHING when the format is fine but holds no entry. With a format named, the message says
  // what the file looks like instead of it.
  const struct {
    const char* what;
    // A string with its own length, since the PNG and the broken backup contain zero bytes. The
    // backup is 14 bytes: eight of magic, four giving a size of 16, and two that are no complete
    // block.
    std::string bytes;
    const char* format;  // empty: told from the content
    int code;
    const char* message;
  } cases[] = {
      {"a PNG as html", png, "html", CODE_ERROR, "looks like a PNG image, not html"},
      {"a PNG", png, "", CODE_ERROR, "is a PNG image, none of the formats import reads"},
      {"HTML as vcard", readFile(SHAPES + "tagged.html"), "vcard", CODE_ERROR,
       "looks like a bookmark file (HTML), not vcard"},
      {"a card as csv", "BEGIN:VCARD\nFN:x\nEMAIL:x@y\nEND:VCARD\n", "csv", CODE_ERROR,
       "looks like a vCard file, not csv"},
      {"a bookmark backup as html", readFile(SHAPES + "backup.json"), "html", CODE_ERROR,
       "looks like a bookmark backup (JSON), not html"},
      {"other JSON", "{\"a\": [1, 2]}", "", CODE_ERROR, "is JSON that holds no bookmarks"},
      {"a page without links", "<html><body><p>Hi</p></body></html>", "", CODE_ERROR,
       "is an HTML page without links"},
      {"plain text", "just some words\n", "", CODE_ERROR, "is plain text"},
      {"an empty file", "", "", CODE_ERROR, "is an empty file"},
      {"a header of unknown columns", "colour,size\r\nred,1\r\n", "csv", CODE_ERROR,
       "the header names no address, url or e-mail column (it has colour, size)"},
      {"a broken backup", std::string("mozLz40\0\x10\0\0\0\xff\xff", 14), "", CODE_ERROR,
       "the compressed backup is broken"},
      {"bookmarks without a link",
       "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n<DL><p><DT><H3>Empty</H3><DL><p></DL><p></DL>\n", "",
       CODE_NOTHING, "no entry found; nothing written"},
      {"cards without an address", "BEGIN:VCARD\nVERSION:3.0\nFN:No Mail\nEND:VCARD\n", "vcard",
       CODE_NOTHING, "no entry found; nothing written"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The name has no extension, so the format can be told only from the content or from --format.
    writeFile(dir / "input", c.bytes);
    std::vector<std::string> args = {"import", path("input"), "-o", path("web.idx")};
    // Without a named format the option is left out entirely, which is a different path from
    // passing an empty value.
    if (*c.format) args.insert(args.end(), {"--format", c.format});
    const CliRun run = cli(args);
    EXPECT_EQ(run.code, c.code) << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    // The input must be alone in the folder: no index, no rejects file, no temporary file. This
    // also means that the passes need no clean-up between them.
    EXPECT_EQ(files(), std::vector<std::string>{"input"});
  }
  // An index already there is left as it was.
  writeFile(dir / "web.idx", idx({entry("Kept", "https://kept.example/")}));
  // The refusal must hold for an existing target too, which must not be emptied or opened for
  // writing first.
  writeFile(dir / "input", png);
  EXPECT_EQ(cli({"import", path("input"), "-o", path("web.idx"), "--format", "html"}).code,
            CODE_ERROR);
  EXPECT_EQ(readFile(dir / "web.idx"), idx({entry("Kept", "https://kept.example/")}));
}

// The backup and its compressed form give the same index.
TEST_F(Import, CompressedBackupsReadAsTheirJson) {
  const std::string json = readFile(SHAPES + "backup.json");
  // The compressed form is made from the very fixture the plain import reads, so any difference in
  // the results comes from unpacking.
  writeFile(dir / "bookmarks-2024-01-01.jsonlz4", jsonlz4(json));
  const CliRun plain = cli({"import", SHAPES + "backup.json", "-o", path("plain.idx")});
  const CliRun packed = cli({"import", path("bookmarks-2024-01-01.jsonlz4"), "--format", "json",
                             "-o", path("packed.idx")});
  EXPECT_EQ(plain.code, CODE_DONE) << plain.err;
  EXPECT_EQ(packed.code, CODE_DONE) << packed.err;
  EXPECT_EQ(readFile(path("packed.idx")), readFile(path("plain.idx")));
  // The rejects are compared as well, because they carry what the index could not show.
  EXPECT_EQ(readFile(path("packed.rejects.html")), readFile(path("plain.rejects.html")));
  // Two empty files would be equal too; the size makes sure that four entries of 242 bytes each
  // are really there.
  EXPECT_EQ(readFile(path("packed.idx")).size(), 4u * 242);
}

// Names and What? texts get Latin letters; an address is stored in the form
// browsers use or refused; an e-mail address never changes. add and import alike.
TEST_F(Import, CharactersWithoutAByteInEveryField) {
  // The same arguments go through add, one entry at a time. In the last row the address is 51
  // characters as typed but 75 in the form browsers use: 27 up to the slash, 30 letters, and nine
  // for each of the two escaped characters. The limit of 60 applies to that form.
  const struct {
    // Each row starts with --name and --address and their values, in that order; the trace below
    // relies on it by using elements 1 and 3.
    std::vector<std::string> add;
    int code;
    const char* message;
    IndexEntry stored;  // empty: nothing added
  } cases[] = {
      {{"--name", "Дмитрий", "--address", "https://d.example/"},
       CODE_DONE,
       "'Дмитрий' as 'Dmitrij'",
       entry("Dmitrij", "https://d.example/")},
      {{"--name", "Łukasz", "--address", "https://l.example/", "--strict"},
       CODE_ERROR,
       "holds 1 character the index cannot hold",
       ""},
      {{"--name", "Łukasz", "--address", "https://l.example/", "--what", "a\nb"},
       CODE_ERROR,
       "--what: holds a line break or control character; nothing added",
       ""},
      {{"--name", "Host", "--address", "https://bücher.example/日"},
       CODE_DONE,
       "stored in the form browsers use",
       entry("Host", "https://xn--bcher-kva.example/%E6%97%A5")},
      {{"--name", "Host", "--address", "https://日本.example/"},
       CODE_DONE,
       "stored in the form browsers use",
       entry("Host", "https://xn--wgv71a.example/")},
      {{"--name", "Too long", "--address", "https://日本.example/" + std::string(30, 'a') + "日本"},
       CODE_ERROR,
       "more than the 60 an address holds",
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.add[1] + " " + c.add[3]);
    // Each add starts without an index, so a refused one must leave no file behind.
    fs::remove(dir / "web.idx");
    std::vector<std::string> args = {"add", path("web.idx")};
    args.insert(args.end(), c.add.begin(), c.add.end());
    const CliRun run = cli(args);
    EXPECT_EQ(run.code, c.code) << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    // A missing file counts as empty content, which lets one comparison cover both the stored and
    // the refused rows.
    EXPECT_EQ(fs::exists(dir / "web.idx") ? readFile(dir / "web.idx") : "",
              c.stored.empty() ? "" : idx({c.stored}));
  }
  // An e-mail address the index cannot hold exactly goes to the rejects file.
  writeFile(dir / "in.vcf",
            "BEGIN:VCARD\nFN:Юлия\nEMAIL:юлия@пример.рф\nEMAIL:julia@example.org\nEND:VCARD\n");
  // One card with two addresses: the entry that can be held is imported although its neighbour is
  // rejected. A domain in an e-mail address is not rewritten the way a link's host is.
  const CliRun run = cli({"import", path("in.vcf"), "-o", path("mail.idx")});
  EXPECT_EQ(run.code, CODE_DONE) << run.err;
  EXPECT_EQ(readFile(dir / "mail.idx"), idx({entry("Ulia", "julia@example.org")}));
  // The rejects file follows the input format, here vCard, and keeps the address in its original
  // letters.
  EXPECT_NE(readFile(dir / "mail.rejects.vcf").find("EMAIL:юлия@пример.рф"), std::string::npos);
}

// The JSON summary lists each kind of change apart, every report as it is on
// stderr, and each rejected entry with its address and why.
TEST_F(Import, TheJsonSummaryListsEachKindOfChange) {
  // 18 characters plus 70 make the 88 that the reason below must report.
  const std::string longAddress = "https://d.example/" + std::string(70, 'x');
  const struct {
    std::string row;   // url,title,note
    const char* list;  // where its report is; empty: none
    std::string report;
  } cases[] = {
      {"https://a.example/,\"two\nlines\",", "changed",
       "line 2: name: a line break or control character stored as a space"},
      {"https://b.example/," + std::string(70, 'N') + ",", "cut",
       "line 4: name: 70 characters cut to 60"},
      {"https://c.example/,Łukasz,", "transliterated",
       "line 5: name: 1 character the index cannot hold, written in Latin letters: 'Ł' as 'L'"},
      {"https://日本.example/,Host,", "changed",
       "line 6: address: 2 characters the index cannot hold, stored in the form browsers use"},
      {"https://e.example/,Plain," + std::string(130, 'w'), "cut",
       "line 7: what: 130 characters cut to 120"},
      {longAddress + ",Long,", "rejected", ""},
      {"https://f.example/,Fine,", "", ""},
  };
  std::string csv = "url,title,note\n";
  for (const auto& c : cases) csv += c.row + "\n";
  // A blank title or note needs no value, but the commas must be there to keep the columns in
  // place.
  writeFile(dir / "in.csv", csv);
  const CliRun run = cli({"import", path("in.csv"), "-o", path("web.idx"), "--json"});
  ASSERT_EQ(run.code, CODE_DONE) << run.err;
  const nlohmann::json summary = nlohmann::json::parse(run.out);
  // Seven rows, one of them rejected.
  EXPECT_EQ(summary["imported"], 6);
  // Counts across the kinds: two changed, two cut and one written in Latin letters. The last is
  // also counted by itself as latin_fields.
  EXPECT_EQ(summary["changed_fields"], 5);
  EXPECT_EQ(summary["latin_fields"], 1);
  std::map<std::string, std::vector<std::string>> expected;
  for (const auto& c : cases) {
    // Groups the reports by list in file order, the order the summary must keep. The rejected row
    // has no report text because its three parts are checked separately below.
    if (!c.report.empty()) expected[c.list].push_back(c.report);
  }
  for (const char* list : {"changed", "cut", "transliterated"}) {
    SCOPED_TRACE(list);
    EXPECT_EQ(summary[list].get<std::vector<std::string>>(), expected[list]);
    for (const std::string& report : expected[list]) {
      // Matching the prefix and the line end makes sure the report stands as a full line on
      // stderr, not as part of a longer one.
      EXPECT_NE(run.err.find("linkdex-cli: " + report + "\n"), std::string::npos) << run.err;
    }
  }
  // Asserted, not just expected, because the checks that follow read element 0.
  ASSERT_EQ(summary["rejected"].size(), 1u);
  EXPECT_EQ(summary["rejected"][0]["where"], "line 8");
  EXPECT_EQ(summary["rejected"][0]["address"], longAddress);
  EXPECT_EQ(summary["rejected"][0]["why"], "has 88 characters, more than the 60 an address holds");
  // The path of the rejects file is given as well, so a script need not work out its name.
  EXPECT_EQ(summary["rejects"], path("web.rejects.csv"));
  // The summary line says the same counts.
  EXPECT_NE(run.err.find(": 6 entries imported into " + path("web.idx") +
                         ", 0 duplicates skipped, 0 items skipped, 5 fields changed (1 field "
                         "written in Latin letters), 1 address the index cannot hold written to " +
                         path("web.rejects.csv") + "\n"),
            std::string::npos)
      << run.err;
  // Again: every entry is a duplicate, so no field of the index was changed.
  const CliRun again = cli({"import", path("in.csv"), "-o", path("web.idx"), "--json"});
  ASSERT_EQ(again.code, CODE_DONE) << again.err;
  const nlohmann::json second = nlohmann::json::parse(again.out);
  EXPECT_EQ(second["imported"], 0);
  // Duplicates are found even though four of the six names or addresses or notes were altered on
  // the first import: the comparison must use the stored form, not the text of the CSV file.
  EXPECT_EQ(second["duplicates"], 6);
  EXPECT_EQ(second["changed_fields"], 0);
  EXPECT_EQ(second["latin_fields"], 0);
  for (const char* list : {"changed", "cut", "transliterated"}) EXPECT_TRUE(second[list].empty());
  // The long address never entered the index, so it cannot be a duplicate and is rejected once
  // more.
  EXPECT_EQ(second["rejected"].size(), 1u);
  EXPECT_NE(again.err.find("0 fields changed, 1 address the index cannot hold"), std::string::npos)
      << again.err;
  // A report of a cut would be misleading here, since no entry was written.
  EXPECT_EQ(again.err.find("cut to"), std::string::npos) << again.err;
}

// Files made to hang or exhaust an import are refused at once with a message.
TEST_F(Import, HostileFilesAreRefusedWithAMessage) {
  // Opens the given number of folders, puts one link in the innermost and closes them again, so at
  // a permitted depth there is exactly one entry to find.
  auto folders = [](std::size_t depth) {
    std::string html = "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n";
    for (std::size_t i = 0; i < depth; ++i) html += "<DT><H3>f</H3><DL><p>";
    html += "<DT><A HREF=\"https://deep.example/\">Deep</A>";
    for (std::size_t i = 0; i < depth; ++i) html += "</DL><p>";
    return html;
  };
  // Repeats an opening tag without ever closing it.
  auto nested = [](const std::string& tag, std::size_t times) {
    std::string html;
    for (std::size_t i = 0; i < times; ++i) html += tag;
    return html;
  };
  // Two objects surround the arrays, so 998 of them reach a depth of exactly 1000, the deepest
  // that is still accepted.
  auto arrays = [](std::size_t depth) {
    return "{\"roots\":{\"x\":" + std::string(depth, '[') + std::string(depth, ']') + "}}";
  };
  // One zero here and two million from the loop make 2,000,001 numbers, past the limit even before
  // the objects around them are counted.
  std::string manyValues = "{\"roots\":{\"bookmark_bar\":{\"children\":[0";
  for (int i = 0; i < 2000000; ++i) manyValues += ",0";
  manyValues += "]}}}";
  // Pairs a depth at the limit with one beyond it, so the limit neither moves nor refuses what it
  // should accept. The divisions count 100001 because the list around them is one level more,
  // while the bold tags have none. Links left open do not nest: each new one ends the last, giving
  // one entry and 99999 duplicates.
  const struct {
    const char* what;
    std::string bytes;
    int code;
    const char* message;
  } cases[] = {
      {"folders 1000 deep", folders(1000), CODE_DONE, "1 entry imported"},
      {"folders 5000 deep", folders(5000), CODE_ERROR,
       "folders or other elements nested 5000 deep, more than the 1000"},
      {"divisions 100000 deep",
       "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n<DL><p>" + nested("<div>", 100000), CODE_ERROR,
       "nested 100001 deep, more than the 1000"},
      {"bold 100000 deep", "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n" + nested("<b>", 100000),
       CODE_ERROR, "nested 100000 deep, more than the 1000"},
      {"100000 links left open",
       "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n<DL><p>" +
           nested("<DT><A HREF=\"https://open.example/\">open<p>", 100000),
       CODE_DONE, "99999 duplicates skipped"},
      {"JSON 1000 deep", arrays(998), CODE_NOTHING, "no entry found"},
      {"JSON 100000 deep", arrays(100000), CODE_ERROR, "nested more than 1000 deep"},
      {"JSON of two million values", manyValues, CODE_ERROR, "more than 2000000 values"},
      {"broken JSON", "{\"roots\": [", CODE_ERROR, "not JSON"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    writeFile(dir / "input", c.bytes);
    const CliRun run = cli({"import", path("input"), "-o", path("web.idx")});
    EXPECT_EQ(run.code, c.code) << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    // Some rows succeed and write an index, which must not be there to turn the next row's entries
    // into additions to an old file.
    fs::remove(dir / "web.idx");
  }
  // A file larger than an import reads is refused before it is read (a
  // sparse file: no disk is used).
  { std::ofstream(dir / "huge.html") << "<!DOCTYPE NETSCAPE-Bookmark-file-1>"; }
  // 300 << 20 bytes is 300 MiB. The file begins like a proper bookmark file, so its size is the
  // one reason to refuse it. The stream above is closed by its own block before the resize.
  fs::resize_file(dir / "huge.html", 300ull << 20);
  const CliRun huge = cli({"import", path("huge.html"), "-o", path("web.idx")});
  EXPECT_EQ(huge.code, CODE_ERROR);
  EXPECT_NE(huge.err.find("is larger than"), std::string::npos) << huge.err;
  EXPECT_FALSE(fs::exists(dir / "web.idx"));
}

// The places database as the browser leaves it: bookmarks still in the
// write-ahead log of a database another process holds open, tags in the tags
// folder; and hostile databases refused.
class Places : public Import {
 protected:
  // Builds the tables and three folders, runs the extra SQL in the same call and returns the open
  // connection. The caller owns it and must close it; how long it stays open decides whether
  // changes remain in the log.
  sqlite3* create(const fs::path& file, const char* extra = "") {
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    // Automatic checkpoints are off, so what is written stays in the log until a checkpoint is
    // asked for or the last connection closes. The test rows rely on these ids: 2 is the folder
    // that bookmarks go into and 4 the one that tag folders go into.
    const std::string sql = std::string(R"(
      PRAGMA journal_mode = WAL;
      PRAGMA wal_autocheckpoint = 0;
      CREATE TABLE moz_places (id INTEGER PRIMARY KEY, url LONGVARCHAR, title LONGVARCHAR);
      CREATE TABLE moz_bookmarks (id INTEGER PRIMARY KEY, type INTEGER, fk INTEGER DEFAULT NULL,
        parent INTEGER, position INTEGER, title LONGVARCHAR, guid TEXT UNIQUE);
      INSERT INTO moz_bookmarks VALUES (1, 2, NULL, 0, 0, '', 'root________'),
        (2, 2, NULL, 1, 0, 'menu', 'menu________'), (4, 2, NULL, 1, 1, 'tags', 'tags________');
    )") + extra;
    // EXPECT and not ASSERT, because an ASSERT returns without a value and cannot be used in a
    // function that returns one.
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
        << sqlite3_errmsg(db);
    return db;
  }
};

TEST_F(Places, BookmarksInTheWriteAheadLogOfAnOpenDatabaseAreRead) {
  const fs::path profile = dir / "profile";
  fs::create_directories(profile);
  // Stays open until the end of the test. Closing the last connection would move the log into the
  // database and delete it, and the import would no longer have a log to read.
  sqlite3* browser = create(profile / "places.sqlite");
  // Checkpointed into the database, then 25 more left in the log only.
  ASSERT_EQ(sqlite3_exec(browser, "PRAGMA wal_checkpoint(TRUNCATE);", nullptr, nullptr, nullptr),
            SQLITE_OK);
  // One transaction for the bookmarks and their tags, committed at the end of the SQL below.
  std::string sql = "BEGIN;";
  std::vector<IndexEntry> expected;
  // Address i is row i of moz_places and its bookmark is row 100 + i, which points to it through
  // fk. The place has no title, so the name must come from the bookmark.
  for (int i = 1; i <= 25; ++i) {
    const std::string n = std::to_string(i);
    sql += "INSERT INTO moz_places VALUES (" + n + ", 'https://b" + n + ".example/', NULL);";
    sql += "INSERT INTO moz_bookmarks VALUES (" + std::to_string(100 + i) + ", 1, " + n + ", 2, " +
           n + ", 'B" + n + "', 'bm" + n + "');";
    // Number 3 is the one with tags, so the test also shows that tags don't spread to the other
    // entries.
    expected.push_back(
        entry("B" + n, "https://b" + n + ".example/", i == 3 ? "[news, daily]" : ""));
  }
  // A tag is a folder under row 4, and a row inside it points to the tagged place: 201 and 203
  // both point to place 3. These rows must become '[news, daily]' on its bookmark and not entries
  // of their own.
  sql +=
      "INSERT INTO moz_bookmarks VALUES (200, 2, NULL, 4, 0, 'news', 'tg1'),"
      "(201, 1, 3, 200, 0, NULL, 'tl1'), (202, 2, NULL, 4, 1, 'daily', 'tg2'),"
      "(203, 1, 3, 202, 0, NULL, 'tl2');COMMIT;";
  ASSERT_EQ(sqlite3_exec(browser, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
  // Proves the premise: with an empty log the import could pass by reading the database file
  // alone.
  ASSERT_GT(fs::file_size(profile / "places.sqlite-wal"), 0u);
  // Both files are copied before the import, to compare afterwards; a reader that opened them for
  // writing could checkpoint the log and change the two.
  const auto database = readFile(profile / "places.sqlite");
  const auto log = readFile(profile / "places.sqlite-wal");

  const CliRun run =
      cli({"import", "--from", "firefox", "--profile", profile.string(), "-o", path("web.idx")});
  EXPECT_EQ(run.code, CODE_DONE) << run.err;
  EXPECT_EQ(readFile(dir / "web.idx"), idx(expected)) << run.err;
  // The browser's files are as they were, and it goes on writing.
  EXPECT_EQ(readFile(profile / "places.sqlite"), database);
  EXPECT_EQ(readFile(profile / "places.sqlite-wal"), log);
  // A lock left behind by the import would make this insert fail.
  EXPECT_EQ(sqlite3_exec(browser, "INSERT INTO moz_places VALUES (99, 'https://z/', NULL);",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(browser);
}

TEST_F(Places, HostileDatabasesAreRefused) {
  // The view would yield rows without end, so it must be refused before it is queried. The 2 MB
  // title is read only up to 4096 characters, the number in the report, and then cut to 60. The
  // overlong address is passed over and leaves no entry. In the last row 17000 titles of 4000
  // bytes make 68,000,000 bytes, more than 64 MB even as 67,108,864, with each title still below
  // 4096.
  const struct {
    const char* what;
    const char* sql;
    int code;
    const char* message;
  } cases[] = {
      {"a view that recurses",
       "ALTER TABLE moz_bookmarks RENAME TO real_bookmarks;"
       "CREATE VIEW moz_bookmarks AS WITH RECURSIVE n(id) AS (SELECT 1 UNION ALL SELECT id + 1 "
       "FROM n) SELECT id, 1 AS type, 1 AS fk, 2 AS parent, id AS position, 'x' AS title, "
       "'g' || id AS guid FROM n;",
       CODE_ERROR, "moz_bookmarks is a view, not a table"},
      {"a title of 2 MB",
       "INSERT INTO moz_places VALUES (1, 'https://t.example/', NULL);"
       "INSERT INTO moz_bookmarks VALUES (10, 1, 1, 2, 0, printf('%.*c', 2000000, 'x'), 'b1');",
       CODE_DONE, "4096 characters cut to 60"},
      {"an address of 1 MB",
       "INSERT INTO moz_places VALUES (1, 'https://t.example/' || printf('%.*c', 1000000, 'a'), "
       "NULL);"
       "INSERT INTO moz_bookmarks VALUES (10, 1, 1, 2, 0, 'Long', 'b1');",
       CODE_NOTHING, "an address longer than any browser takes"},
      {"68 MB of titles",
       "INSERT INTO moz_places VALUES (1, 'https://t.example/', NULL);"
       "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n LIMIT 17000) "
       "INSERT INTO moz_bookmarks SELECT 10 + i, 1, 1, 2, i, printf('%.*c', 4000, 'x'), 'b' || i "
       "FROM n;",
       CODE_ERROR, "more than 64 MB of titles and addresses"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path profile = dir / "profile";
    // The previous database has to go, or creating the tables again would fail.
    fs::remove_all(profile);
    fs::create_directories(profile);
    // Closed at once, unlike in the test above: as the last connection it moves the log into the
    // database, and the import reads a profile no one holds open.
    sqlite3_close(create(profile / "places.sqlite", c.sql));
    const CliRun run =
        cli({"import", "--from", "firefox", "--profile", profile.string(), "-o", path("web.idx")});
    EXPECT_EQ(run.code, c.code) << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    fs::remove(dir / "web.idx");
  }
}

// Exported cards fold their content lines at 75 bytes, as the vCard rule
// asks, never inside a character, and read back as they were.
TEST_F(Import, ExportedCardsFoldAtSeventyFiveBytes) {
  // The first note is plain ASCII with a predictable fold; the second mixes two-byte letters in,
  // so counting characters and counting bytes give different folds: it has 75 characters but 79
  // bytes.
  const std::vector<IndexEntry> entries = {
      entry(std::string(60, 'n'), "ann@example.org", std::string(120, 'w')),
      entry(std::string(60, 'n'), "bo@example.org", "é" + std::string(71, 'x') + "ééé")};
  writeFile(dir / "mail.idx", idx(entries));
  const CliRun exported = cli({"export", path("mail.idx"), "--format", "vcard"});
  ASSERT_EQ(exported.code, CODE_DONE) << exported.err;
  std::vector<std::string> lines;
  // Cuts the output at each CRLF and steps over both bytes, keeping the leading space of a
  // continuation line.
  for (std::size_t at = 0, end; (end = exported.out.find("\r\n", at)) != std::string::npos;
       at = end + 2) {
    lines.push_back(exported.out.substr(at, end - at));
  }
  // "NOTE:" and 120 w: 75 bytes, then a space and 50 more.
  const std::vector<std::string> note = {"NOTE:" + std::string(70, 'w'),
                                         " " + std::string(50, 'w')};
  // Looks for the two lines next to each other, so a fold at the right place with its remainder
  // elsewhere would not pass.
  EXPECT_NE(std::search(lines.begin(), lines.end(), note.begin(), note.end()), lines.end());
  for (const std::string& line : lines) {
    // size() counts bytes, which is the unit of the limit, and the leading space of a continuation
    // counts too.
    EXPECT_LE(line.size(), 75u) << line;
    // Decoding each line alone shows a character split by a fold: its halves are not valid UTF-8
    // and come out as U+FFFD.
    EXPECT_TRUE(decodeUtf8(line).find(U'\uFFFD') == std::u32string::npos) << line;
  }
  // The 'é' at bytes 74 and 75 moves whole to the next line.
  const std::string second = "NOTE:é" + std::string(68, 'x');
  // Five bytes of 'NOTE:', two of 'é' and 68 of 'x' fill the line to exactly 75.
  EXPECT_NE(std::find(lines.begin(), lines.end(), second), lines.end()) << exported.out;
  writeFile(dir / "out.vcf", exported.out);
  ASSERT_EQ(cli({"import", path("out.vcf"), "-o", path("again-mail.idx"), "--strict"}).code,
            CODE_DONE);
  // Unfolding has to drop the line break and the one space after it; a space kept or a letter lost
  // would change the note.
  EXPECT_EQ(readFile(dir / "again-mail.idx"), idx(entries));
}

// Every root of a browser's Bookmarks file is read, the synced one too.
TEST_F(Import, EveryRootOfABrowsersBookmarksIsRead) {
  // Three roots with one folder each. The last link has an empty name, for which the address
  // stands in.
  const std::string bookmarks = R"({"roots": {
    "bookmark_bar": {"name": "Bookmarks bar", "type": "folder", "children": [
      {"type": "url", "name": "Bar", "url": "https://bar.example/"}]},
    "other": {"name": "Other bookmarks", "type": "folder", "children": [
      {"type": "url", "name": "Other", "url": "https://other.example/"}]},
    "synced": {"name": "Mobile bookmarks", "type": "folder", "children": [
      {"type": "url", "name": "Phone", "url": "https://phone.example/"},
      {"type": "url", "name": "", "url": "https://untitled.example/"}]}}})";
  writeFile(dir / "Bookmarks", bookmarks);
  const CliRun run = cli({"import", path("Bookmarks"), "-o", path("web.idx")});
  // The name of the root folder ends up in the entry's text, so the expected entries also show
  // which root each link was read from.
  EXPECT_EQ(run.code, CODE_DONE) << run.err;
  EXPECT_EQ(
      readFile(dir / "web.idx"),
      idx({entry("Bar", "https://bar.example/", "Bookmarks bar"),
           entry("Other", "https://other.example/", "Other bookmarks"),
           entry("Phone", "https://phone.example/", "Mobile bookmarks"),
           entry("https://untitled.example/", "https://untitled.example/", "Mobile bookmarks")}));
}

}  // namespace
