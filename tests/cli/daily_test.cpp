// linkdex-cli for every day: entries changed and removed from the shell and
// read back with the program's reader, and open keeping to what a browser or
// a mail client should be given.
#include <algorithm>
#include <nlohmann/json.hpp>
#include <sstream>

#include "cli_files.h"

using namespace clifiles;

namespace {

// Adds nothing to CliFolder; it gives these tests a suite name of their own.
class Daily : public CliFolder {};

// The three sample entries cover different ground: SMITH fills all its fields, JONES has two
// leading blanks in its name that must survive every edit, and BROWN has an empty last field. Many
// expected values below are spelled out from these texts, so a change here has to be carried
// through the tests.
const IndexEntry SMITH = entry("Smith", "http://smith.example/", "tools");
const IndexEntry JONES = entry("  Jones", "http://jones.example/", "shop");
const IndexEntry BROWN = entry("Brown", "http://brown.example/", "");

TEST_F(Daily, EditStoresTheTextsAsGivenAndAnEmptiedNameMarksTheEntryDeleted) {
  struct Case {
    std::vector<std::string> args;
    IndexEntry second;  // item 2 afterwards
    std::string message;
  };
  // The failure text reads args[0] and args[1], so a case needs at least one option with its
  // value. A name of blanks counts as emptied and marks the entry, while giving the name already
  // stored, leading blanks included, is reported as unchanged and still exits 0.
  const std::vector<Case> cases = {
      {{"--name", "Jones & Co"}, entry("Jones & Co", "http://jones.example/", "shop"), "changed"},
      {{"--what", "  spaced  ", "--address", ""}, entry("  Jones", "", "  spaced  "), "changed"},
      {{"--name", "Zoë"}, entry("Zoë", "http://jones.example/", "shop"), "changed"},
      // Modify's rule: the old 60 characters stay behind the mark, the other fields as given.
      {{"--name", "", "--what", "gone"},
       marked(entry("  Jones", "http://jones.example/", "gone")),
       "marked deleted"},
      {{"--name", "   "}, marked(JONES), "marked deleted"},
      {{"--address", std::string(60, 'a')},
       entry("  Jones", std::string(60, 'a'), "shop"),
       "changed"},
      {{"--name", "  Jones"}, JONES, "unchanged"},
  };
  for (const Case& c : cases) {
    // The index is written anew for each case, so no case sees what an earlier one stored and they
    // can be reordered freely.
    put("web.idx", {SMITH, JONES, BROWN});
    std::vector<std::string> args = {"edit", path("web.idx"), "2"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const CliRun run = cli(args);
    EXPECT_EQ(run.code, 0) << c.args[0] << run.err;
    // The "item 2 " in front matters: "item 2 unchanged" does not contain "item 2 changed", so the
    // two outcomes cannot pass for each other.
    EXPECT_NE(run.err.find("item 2 " + c.message), std::string::npos) << run.err;
    // The whole file is compared, not just item 2, so an edit that disturbed a neighbour or moved
    // an entry would fail too.
    EXPECT_EQ(readBack(dir / "web.idx"), (std::vector<IndexEntry>{SMITH, c.second, BROWN}))
        << c.args[0] << " " << c.args[1];
  }
  // A deleted entry given a name again is no longer deleted.
  put("web.idx", {SMITH, marked(JONES)});
  // Items are counted from 1 on the command line and from 0 in the vector, so item 2 is element 1
  // in the next check. The address and last field must come back just as they were before the
  // mark.
  ASSERT_EQ(cli({"edit", path("web.idx"), "2", "--name", "Back"}).code, 0);
  EXPECT_EQ(readBack(dir / "web.idx")[1], entry("Back", "http://jones.example/", "shop"));
  // --backup keeps the file as it was.
  put("web.idx", {SMITH, JONES});
  // Taken before the edit, because web.idx itself changes. The backup is found under the same name
  // with .bak in place of .idx.
  const std::string before = bytes("web.idx");
  ASSERT_EQ(cli({"edit", path("web.idx"), "1", "--what", "x", "--backup"}).code, 0);
  EXPECT_EQ(bytes("web.bak"), before);
}

// Each refusal exits 2 and leaves the file's bytes as they were.
TEST_F(Daily, EditAndDeleteRefuseWithNothingWritten) {
  put("web.idx", {SMITH, JONES, BROWN});
  // A good first line followed by one of 100 characters. Item 1 itself is sound, yet editing it
  // must be refused because the file as a whole does not have the form of an index.
  writeFile(dir / "short.idx", idx({SMITH}) + std::string(100, 'x') + "\r\n");
  // The second line has its full 240 characters but no line end, so this differs from short.idx in
  // the ending and not in the length.
  writeFile(dir / "unended.idx", idx({SMITH}) + std::string(240, 'y'));
  const std::string before = bytes("web.idx");
  // The failure text reads args[2], so each case needs at least three words. Where a good item
  // stands beside a bad one, as in delete 2 4 or delete 1 9 --purge, the whole command is refused
  // and the good item stays as it was. The bytes C3 BB are "û" in UTF-8, refused as the first
  // character of a name because it would read as the deletion mark.
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"edit", path("web.idx"), "4", "--name", "x"}, "no item 4 in WEB.IDX (it holds 3)"},
      {{"edit", path("web.idx"), "0", "--name", "x"}, "no item 0"},
      {{"edit", path("web.idx"), "1"}, "give --name, --address or --what"},
      {{"edit", path("web.idx"), "1", "--name", std::string(61, 'n')}, "more than its 60"},
      {{"edit", path("web.idx"), "1", "--what", std::string(121, 'w')}, "more than its 120"},
      {{"edit", path("web.idx"), "1", "--address", "a\nb"}, "line break"},
      {{"edit", path("web.idx"), "1", "--name", "日本"}, "cannot hold"},
      {{"edit", path("web.idx"), "1", "--name", "\xC3\xBBmark"}, "marks a deleted entry"},
      {{"delete", path("web.idx"), "2", "4"}, "no item 4 in WEB.IDX (it holds 3)"},
      {{"delete", path("web.idx"), "-1"}, "no item -1"},
      {{"delete", path("web.idx"), "1", "9", "--purge"}, "no item 9"},
      {{"delete", path("missing.idx"), "1"}, "missing.idx"},
      {{"delete", path("unended.idx"), "1"}, "nothing changed"},
      {{"edit", path("short.idx"), "1", "--name", "x"}, "not an IDX-file"},
  };
  for (const auto& c : cases) {
    const CliRun run = cli(c.args);
    EXPECT_EQ(run.code, 2) << c.args[2] << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.args[2] << run.err;
    // The refusal goes to stderr alone, so a pipe reading stdout gets nothing.
    EXPECT_TRUE(run.out.empty());
  }
  // One comparison after the loop is enough: web.idx is not written again between cases, so a
  // change made by any of them would still show here.
  EXPECT_EQ(bytes("web.idx"), before);
  EXPECT_FALSE(fs::exists(dir / "missing.idx"));
  EXPECT_FALSE(fs::exists(dir / ".missing.idx.lock"));  // not even the lock is left
  // add may create a missing index, but not the folder it would lie in, and the message names that
  // folder.
  const CliRun noFolder = cli({"add", path("none/web.idx"), "--name", "x", "--address", "y"});
  EXPECT_EQ(noFolder.code, 2);
  EXPECT_NE(noFolder.err.find("its folder " + path("none/") + " does not exist"), std::string::npos)
      << noFolder.err;
  EXPECT_EQ(bytes("unended.idx"), idx({SMITH}) + std::string(240, 'y'));
}

TEST_F(Daily, DeleteMarksAsAnEmptiedNameDoesAndPurgeRemovesAtOnce) {
  put("web.idx", {SMITH, JONES, BROWN});
  // Item 3 is named twice and out of order. The message lists "1, 3", so the numbers are sorted
  // and a repeat counts once instead of being an error.
  const CliRun run = cli({"delete", path("web.idx"), "3", "1", "3"});
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_NE(run.err.find("items 1, 3 marked deleted"), std::string::npos) << run.err;
  // Marking leaves the entries in place: there are still three, and JONES is still item 2.
  EXPECT_EQ(readBack(dir / "web.idx"),
            (std::vector<IndexEntry>{marked(SMITH), JONES, marked(BROWN)}));
  // The same mark as edit's emptied name, and sort then removes them.
  put("other.idx", {SMITH, JONES, BROWN});
  ASSERT_EQ(cli({"edit", path("other.idx"), "1", "--name", ""}).code, 0);
  ASSERT_EQ(cli({"edit", path("other.idx"), "3", "--name", ""}).code, 0);
  // Bytes are compared rather than entries read back, so delete and an emptied name must write the
  // very same file.
  EXPECT_EQ(bytes("other.idx"), bytes("web.idx"));
  // Two of the three entries carry the mark at this point, so sorting leaves JONES alone.
  ASSERT_EQ(cli({"sort", path("web.idx"), "--by", "name"}).code, 0);
  EXPECT_EQ(readBack(dir / "web.idx"), (std::vector<IndexEntry>{JONES}));

  // The fourth entry is already marked before the purge. It must survive, because --purge takes
  // out the items named and does not sweep up older marks.
  put("web.idx", {SMITH, JONES, BROWN, marked(entry("Old", "old.example"))});
  // Both numbers mean positions in the file as it stood before the command: items 2 and 1 are
  // JONES and SMITH, whatever order they are removed in.
  const CliRun purge = cli({"delete", path("web.idx"), "2", "1", "--purge", "--json"});
  EXPECT_EQ(purge.code, 0) << purge.err;
  EXPECT_EQ(readBack(dir / "web.idx"),
            (std::vector<IndexEntry>{BROWN, marked(entry("Old", "old.example"))}));
  const nlohmann::json json = nlohmann::json::parse(purge.out);
  EXPECT_EQ(json["items"], nlohmann::json::array({1, 2}));
  EXPECT_EQ(json["purged"], true);
  // Counts what is left in the file, the marked entry included: 4 less the 2 purged.
  EXPECT_EQ(json["entries"], 2);
}

// What a mail client's address query shows: the first line as its message,
// then address, name and other, one entry a line.
struct ClientView {
  // Stays empty when the program printed nothing, which also leaves no rows.
  std::string message;
  std::vector<std::vector<std::string>> rows;
};

// Splits the output as a client would: the first line is the message and each later line a row cut
// at its tabs. getline gives no field after a final tab, so "a\tb\t" and "a\tb" both become two
// fields. That is why an entry whose last field is empty is expected below as a row of two.
ClientView asTheClientReadsIt(const std::string& out) {
  ClientView view;
  std::istringstream in(out);
  std::getline(in, view.message);
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> fields;
    std::istringstream cells(line);
    for (std::string f; std::getline(cells, f, '\t');) fields.push_back(f);
    view.rows.push_back(fields);
  }
  return view;
}

// A field of exactly its width is taken whole, one more is refused: counted
// in the index's characters, so "é" (two bytes of UTF-8) is one.
TEST_F(Daily, AddTakesAFieldOfExactlyItsWidthAndRefusesOneMore) {
  const std::string e = "\xC3\xA9";
  // Repeats a whole string, which std::string's own fill constructor cannot do for "é", as it
  // repeats a single char.
  auto times = [](const std::string& text, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += text;
    return out;
  };
  const struct {
    std::string option;
    int width;
  } fields[] = {{"--name", NAME_WIDTH}, {"--address", ADDRESS_WIDTH}, {"--what", WHAT_WIDTH}};
  // tried numbers the rounds and supplies their letters; added counts the texts that fit. Three
  // fields, two units and three lengths make 18 rounds, so the letters run from 'a' to 's' and
  // stay within the alphabet. A further field or length has to keep that in mind.
  int added = 0, tried = 0;
  for (const auto& f : fields) {
    for (const std::string& unit : {std::string("n"), e}) {
      // One below, at and one above the width. With "é" and a width of 60, the text that just fits
      // is 1 + 59 * 2 = 119 bytes long, so a check that counted bytes would wrongly refuse it.
      for (const int length : {f.width - 1, f.width, f.width + 1}) {
        // Each text starts with its own letter, so no address repeats an earlier one.
        const std::string text =
            std::string(1, static_cast<char>('a' + tried++)) + times(unit, length - 1);
        // tried has already moved on here, so the stand-by address is the letter after the one the
        // text starts with: in the first round the text begins with 'a' and the address is "b".
        // The next lines replace values by position: 3 is the name's, 5 the address's.
        std::vector<std::string> args = {
            "add", path("web.idx"), "--name",
            "N",   "--address",     std::string(1, static_cast<char>('a' + tried))};
        if (f.option == "--name") args[3] = text;
        if (f.option == "--address") args[5] = text;
        // Name and address are in the list from the start, while this option is added just for the
        // rounds that test it.
        if (f.option == "--what") args.insert(args.end(), {"--what", text});
        const CliRun run = cli(args);
        if (length <= f.width) {
          EXPECT_EQ(run.code, 0) << f.option << " " << length << run.err;
          ++added;
        } else {
          EXPECT_EQ(run.code, 2) << f.option << " " << length;
          EXPECT_NE(run.err.find("has " + std::to_string(f.width + 1) + " characters, more than"),
                    std::string::npos)
              << run.err;
        }
      }
    }
  }
  // Nothing put web.idx there beforehand, so the first add creates it. Two of each three lengths
  // fit, which makes 12 entries, and the refused texts have left none.
  EXPECT_EQ(readBack(dir / "web.idx").size(), static_cast<std::size_t>(added));
}

// ---- the user's own indexes ----

TEST_F(Daily, WebAndEmailNameTheUsersOwnIndexesInTheirFolder) {
  // The data folder lies beside dir under root, which is why the same file can be reached as
  // ../data/linkdex/web.idx when the output of -W is compared with that of a plain path.
  const fs::path data = root / "data";
  const fs::path own = data / "linkdex";
  fs::create_directories(own);
  writeFile(own / "web.idx", idx({SMITH}));
  writeFile(own / "email.idx", idx({entry("Ann Public", "ann@example.org")}));
  const std::vector<std::string> xdg = {"XDG_DATA_HOME=" + data.string(), "LINKDEX_DIR="};
  // Each command finds its file there, with the option before or after the other words.
  EXPECT_EQ(cli({"find", "-W", "smith"}, xdg).out,
            cli({"find", path("../data/linkdex/web.idx"), "smith"}).out);
  // Here the option comes after the search text, so "smith" must not be taken for the FILE that
  // --web replaces.
  EXPECT_EQ(cli({"find", "smith", "--web"}, xdg).code, 0);
  EXPECT_EQ(asTheClientReadsIt(cli({"query", "-E", "ann public"}, xdg).out).rows.size(), 1u);
  ASSERT_EQ(cli({"add", "-W", "--name", "Jones", "--address", "http://jones.example/"}, xdg).code,
            0);
  // These steps build on each other: add puts Jones in as item 2, edit then changes item 2, and
  // delete marks item 1 without renumbering anything.
  ASSERT_EQ(cli({"edit", "--web", "2", "--what", "shop"}, xdg).code, 0);
  ASSERT_EQ(cli({"delete", "-W", "1"}, xdg).code, 0);
  EXPECT_EQ(
      readBack(own / "web.idx"),
      (std::vector<IndexEntry>{marked(SMITH), entry("Jones", "http://jones.example/", "shop")}));
  // verify takes both options at once, where find below refuses the pair. The web index counts 2
  // entries although Smith is marked by now, and a marked entry is no problem to verify.
  const CliRun both = cli({"verify", "-W", "-E"}, xdg);
  EXPECT_EQ(both.code, 0);
  EXPECT_EQ(both.out, (own / "web.idx").string() + ": ok, 2 entries\n" +
                          (own / "email.idx").string() + ": ok, 1 entries\n");
  writeFile(root / "in.csv", "name,address\nBob,bob@example.org\n");
  // -E takes the place of import's output file, and the import adds to the index already there:
  // Ann and Bob make 2.
  ASSERT_EQ(cli({"import", "--format", "csv", (root / "in.csv").string(), "-E"}, xdg).code, 0);
  EXPECT_EQ(readBack(own / "email.idx").size(), 2u);

  // LINKDEX_DIR names another folder; without XDG_DATA_HOME it is under HOME.
  put("web.idx", {BROWN});
  // The first ten characters hold the item number in its column, a blank and the name, enough to
  // tell BROWN's index from the one under data.
  EXPECT_EQ(cli({"list", "-W"}, {"LINKDEX_DIR=" + dir.string()}).out.substr(0, 10), "   1 Brown");
  fs::create_directories(root / "home/.local/share/linkdex");
  // JONES is stored here so that the output shows which folder was used: the dir index has BROWN
  // and the data one starts with SMITH. The two blanks of the name follow the one after the
  // number.
  writeFile(root / "home/.local/share/linkdex/web.idx", idx({JONES}));
  EXPECT_EQ(
      cli({"list", "-W"}, {"LINKDEX_DIR=", "XDG_DATA_HOME=", "HOME=" + (root / "home").string()})
          .out.substr(0, 12),
      "   1   Jones");

  // A missing folder or file is said and made by no command; add alone makes a missing index.
  const std::vector<std::string> none = {"XDG_DATA_HOME=" + (root / "nodata").string(),
                                         "LINKDEX_DIR="};
  // Two different lacks are tried: none points to a folder that does not exist, empty to one that
  // exists without an index in it. The messages must tell them apart.
  const std::vector<std::string> empty = {"LINKDEX_DIR=" + (root / "empty").string()};
  fs::create_directory(root / "empty");
  // add is refused for the missing folder only; in a folder that exists it makes the file, as the
  // end of the test shows. A folder named by LINKDEX_DIR gets a message of its own, so the user
  // knows which setting to look at.
  const struct {
    std::vector<std::string> args;
    std::vector<std::string> env;
    std::string message;
  } refusals[] = {
      {{"list", "-W"},
       none,
       "the folder of your indexes, " + (root / "nodata/linkdex").string() + ", does not exist"},
      {{"add", "-W", "--name", "x", "--address", "y"}, none, "does not exist"},
      {{"list", "-E"}, empty, "there is no email.idx in " + (root / "empty").string()},
      {{"query", "-E", "ann"}, empty, "there is no email.idx"},
      {{"sort", "-W", "--by", "name"}, empty, "there is no web.idx"},
      {{"find", "-W", "-E", "x"}, xdg, "not both"},
      {{"merge", "-W", path("web.idx")}, xdg, "do not apply"},
      {{"list", "-W"}, {"LINKDEX_DIR=" + (root / "gone").string()}, "the folder LINKDEX_DIR names"},
  };
  for (const auto& r : refusals) {
    const CliRun run = cli(r.args, r.env);
    EXPECT_EQ(run.code, 2) << r.args[0];
    EXPECT_NE(run.err.find(r.message), std::string::npos) << r.args[0] << ": " << run.err;
  }
  // Must come before the add below, which puts web.idx into this folder. Being empty also means
  // that the refused sort left no lock or half-written file.
  EXPECT_TRUE(fs::is_empty(root / "empty"));
  EXPECT_FALSE(fs::exists(root / "nodata"));
  ASSERT_EQ(cli({"add", "-W", "--name", "x", "--address", "y"}, empty).code, 0);
  EXPECT_EQ(readBack(root / "empty/web.idx"), (std::vector<IndexEntry>{entry("x", "y")}));
}

// ---- query and find --words ----

TEST_F(Daily, AQueryOfSeveralWordsFindsEachInAnyFieldAndAlwaysSaysItsFirstLine) {
  // The words "john" and "public" are spread on purpose: both in the name, one in the name and one
  // in the address, one in the name and one in the last field. The final entry has both in its
  // name but is marked deleted, so it must not be found.
  put("email.idx",
      {entry("John Q. Public", "jqp@example.org", "Work"),
       entry("John Smith", "js@public.example", ""),
       entry("Mary Public", "mary@example.org", "knows john"),
       entry("Öda Åkesson", "oda@example.se", ""), marked(entry("John Public", "old@x"))});
  using Rows = std::vector<std::vector<std::string>>;
  // Words may come in one argument or several, with blanks or tabs around them, and letter case is
  // ignored for "Ö" and "Å" as well. Words the index could not even store, such as "日本", are
  // simply not found: exit 1 with the message line, not an error.
  const struct {
    std::vector<std::string> words;  // as the client passes them
    int code;
    std::string message;
    Rows rows;
  } cases[] = {
      {{"john public"},
       0,
       "linkdex-cli: 3 entries in EMAIL.IDX",
       {{"jqp@example.org", "John Q. Public", "Work"},
        {"js@public.example", "John Smith"},
        {"mary@example.org", "Mary Public", "knows john"}}},
      {{"PUBLIC", "work"},
       0,
       "linkdex-cli: 1 entry in EMAIL.IDX",
       {{"jqp@example.org", "John Q. Public", "Work"}}},
      {{"  smith\t"},
       0,
       "linkdex-cli: 1 entry in EMAIL.IDX",
       {{"js@public.example", "John Smith"}}},
      {{"öda åkesson"},
       0,
       "linkdex-cli: 1 entry in EMAIL.IDX",
       {{"oda@example.se", "Öda Åkesson"}}},
      {{"john nobody"}, 1, "No matches found!", {}},
      {{"日本"}, 1, "No matches found!", {}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"query", path("email.idx")};
    args.insert(args.end(), c.words.begin(), c.words.end());
    const CliRun run = cli(args);
    EXPECT_EQ(run.code, c.code) << c.words[0] << run.err;
    // The output is judged as a client would see it, so the first line has to be there even when
    // no rows follow.
    const ClientView view = asTheClientReadsIt(run.out);
    EXPECT_EQ(view.message, c.message) << c.words[0];
    EXPECT_EQ(view.rows, c.rows) << c.words[0];
    EXPECT_EQ(run.err, "") << c.words[0];  // nothing paints over the client's screen
  }
  // Text with no word in it is a usage error, exit 2, and neither matches every entry nor counts
  // as finding none.
  EXPECT_EQ(cli({"query", path("email.idx"), "  "}).code, 2);
  // With --json the message line is left out, otherwise stdout would not parse as one document. No
  // match then gives an empty array.
  const CliRun json = cli({"query", path("email.idx"), "john", "public", "--json"});
  EXPECT_EQ(json.code, 0);
  const nlohmann::json found = nlohmann::json::parse(json.out);
  ASSERT_EQ(found.size(), 3u);
  EXPECT_EQ(found[2]["number"], 3);
  EXPECT_EQ(found[2]["name"], "Mary Public");
  EXPECT_EQ(nlohmann::json::parse(cli({"query", path("email.idx"), "zzz", "--json"}).out),
            nlohmann::json::array());
}

TEST_F(Daily, FindWordsAsksEachWordAndFindsDefaultStaysTheExactRule) {
  // The three entries hold "rust" and "book" side by side, in the reverse order, and split between
  // name and address, so each rule of matching finds a different set.
  put("web.idx", {entry("Rust book", "http://rust.example/", "language"),
                  entry("Book of rust", "http://books.example/", ""),
                  entry("Rust", "http://rust.example/book", "")});
  // "rust book" as one text is found in the name of item 1 alone. With --words all three match,
  // but --field name drops item 3, whose "book" is in its address. "book language" shows that the
  // words may lie in different fields of one entry.
  const struct {
    std::vector<std::string> args;
    std::vector<std::string> items;  // the item numbers found
  } cases[] = {
      {{"rust book"}, {"1"}},  // the window program's rule: the text as one
      {{"rust book", "--words"}, {"1", "2", "3"}},
      {{"rust book", "--words", "--field", "name"}, {"1", "2"}},
      {{"book language", "--words"}, {"1"}},
      {{"rust nothing", "--words"}, {}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"find", path("web.idx")};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const CliRun run = cli(args);
    // Finding nothing is exit 1, apart from the 2 of a usage error, so a script can tell the two.
    EXPECT_EQ(run.code, c.items.empty() ? 1 : 0) << c.args[0];
    std::vector<std::string> items;
    std::istringstream in(run.out);
    // stoi skips the blanks in front and stops after the digits, so a listing line such as "   1
    // Rust book" gives 1. A line that did not start with a number would throw and fail the test.
    for (std::string line; std::getline(in, line);)
      items.push_back(std::to_string(std::stoi(line)));
    // The first case has one word only, hence the size check before args[1].
    EXPECT_EQ(items, c.items) << c.args[0] << (c.args.size() > 1 ? c.args[1] : "");
  }
}

// ---- JSON for scripts ----

// Each command's --json is one document on stdout that a script can read;
// the messages stay on stderr.
TEST_F(Daily, EveryCommandThatSaysSomethingSaysItAsJson) {
  put("web.idx", {SMITH, JONES});
  writeFile(dir / "short.idx", idx({SMITH}) + std::string(239, 'x') + "\r\n" + idx({JONES}));
  writeFile(dir / "in.csv", "name,address\nBob,bob@x\nBob,bob@x\nZoë 日本,zoe@x\nNobody,\n");
  const nlohmann::json verify = nlohmann::json::parse(
      cli({"verify", path("web.idx"), path("short.idx"), path("none.idx"), "--json"}).out);
  // One element per file in the order given. The missing none.idx gets an element with an error
  // instead of ending the run, and the size is asserted first because the elements are then read
  // by number.
  ASSERT_EQ(verify.size(), 3u);
  EXPECT_EQ(verify[0]["ok"], true);
  EXPECT_EQ(verify[0]["entries"], 2);
  EXPECT_EQ(verify[1]["ok"], false);
  EXPECT_EQ(verify[1]["line"], 2);
  EXPECT_EQ(verify[1]["problem"], "line 2: 239 characters, not 240");
  EXPECT_NE(verify[2]["error"].get<std::string>().find("none.idx"), std::string::npos);

  const nlohmann::json added = nlohmann::json::parse(
      cli({"add", path("web.idx"), "--name", "Brown", "--address", "b.example", "--json"}).out);
  // The index held two entries, so the new one is reported as item 3, a number the edit below can
  // use straight away.
  EXPECT_EQ(added["entry"]["number"], 3);
  EXPECT_EQ(added["entry"]["name"], "Brown");

  // Emptying the name marks the entry just added, and the JSON says so with deleted while still
  // reporting it as changed.
  const nlohmann::json edited =
      nlohmann::json::parse(cli({"edit", path("web.idx"), "3", "--name", "", "--json"}).out);
  EXPECT_EQ(edited["changed"], true);
  EXPECT_EQ(edited["entry"]["deleted"], true);
  EXPECT_EQ(edited["entry"]["name"], "rown");  // the old name behind the mark

  const nlohmann::json deleted =
      nlohmann::json::parse(cli({"delete", path("web.idx"), "1", "--json"}).out);
  EXPECT_EQ(deleted["items"], nlohmann::json::array({1}));
  EXPECT_EQ(deleted["purged"], false);

  const CliRun import =
      cli({"import", "--format", "csv", path("in.csv"), "-o", path("mail.idx"), "--json"});
  ASSERT_EQ(import.code, 0) << import.err;
  const nlohmann::json summary = nlohmann::json::parse(import.out);
  EXPECT_EQ(summary["imported"], 2);
  EXPECT_EQ(summary["duplicates"], 1);
  // Asserted, not just expected, because the next line reads element 0.
  ASSERT_EQ(summary["skipped"].size(), 1u);
  EXPECT_NE(summary["skipped"][0].get<std::string>().find("line 5: no address"), std::string::npos);
  EXPECT_EQ(summary["changed_fields"], 1);
  ASSERT_EQ(summary["transliterated"].size(), 1u);
  EXPECT_NE(summary["transliterated"][0].get<std::string>().find("line 4: name:"),
            std::string::npos);

  // A refusal says nothing on stdout, so a script never reads half a document.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"add", path("web.idx"), "--name", "X", "--address", "b.example",
                                 "--json"},
        {"edit", path("web.idx"), "9", "--name", "x", "--json"},
        {"delete", path("web.idx"), "9", "--json"}}) {
    // The three commands fail for different reasons: an address item 3 still holds although it is
    // marked deleted, and an item 9 that is not there, for edit and for delete.
    const CliRun run = cli(args);
    EXPECT_EQ(run.code, 2) << args[0];
    EXPECT_EQ(run.out, "") << args[0];
  }
}

// ---- usage errors ----

TEST_F(Daily, AnUnknownWordIsNamedWithTheNearestOneKnown) {
  put("web.idx", {SMITH});
  // The nearest word is offered for commands and for options, and an option written with "=" is
  // named without its value. "qurey" has no FILE either, yet the unknown command is what gets
  // reported.
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"lsit", path("web.idx")}, "unknown command \"lsit\"; the nearest is \"list\""},
      {{"delte", path("web.idx"), "1"}, "unknown command \"delte\"; the nearest is \"delete\""},
      {{"qurey"}, "the nearest is \"query\""},
      {{"find", path("web.idx"), "x", "--feild", "name"},
       "find: unknown option \"--feild\"; the nearest is \"--field\""},
      {{"add", path("web.idx"), "--name=x", "--adress=y"},
       "add: unknown option \"--adress\"; the nearest is \"--address\""},
      {{"edit", path("web.idx"), "1", "--nmae", "x"}, "the nearest is \"--name\""},
      {{"delete", path("web.idx"), "1", "--pruge"}, "the nearest is \"--purge\""},
      {{"--bogus", "list"}, "unknown option \"--bogus\" before the command"},
      {{}, "give a command: verify, list, find, add, edit, delete"},
      {{"find"}, "find: FILE is required"},
  };
  for (const auto& c : cases) {
    const CliRun run = cli(c.args);
    // Labelled with the message and not with args[0], because one case has no arguments at all.
    EXPECT_EQ(run.code, 2) << c.message;
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  }
  // Words after "--" are values, and a negative number is an item number, not an option.
  EXPECT_NE(cli({"delete", path("web.idx"), "-3"}).err.find("no item -3"), std::string::npos);
  // Exit 1 shows that "--smith" was searched for and not found; taken as an option it would have
  // been a usage error, exit 2.
  EXPECT_EQ(cli({"find", path("web.idx"), "--", "--smith"}).code, 1);
  // None of the mistyped commands above, delete and edit among them, may have touched the index.
  EXPECT_EQ(bytes("web.idx"), idx({SMITH}));
}

// Where -W and -E stand in for FILE, the help says so; with neither, the
// usage error is the parser's own, as before.
TEST_F(Daily, TheHelpOffersMinusWAndMinusEForFile) {
  // For import the two options replace --output rather than a FILE argument, so its case looks for
  // the text of that option instead of the usage line.
  const struct {
    const char* command;
    std::string shown;    // in --help
    std::string missing;  // the usage error with neither FILE nor -W/-E
  } cases[] = {
      {"list", "Usage: linkdex-cli list [OPTIONS] FILE|-W|-E\n", "list: FILE is required"},
      {"add", "Usage: linkdex-cli add [OPTIONS] FILE|-W|-E\n", "add: FILE is required"},
      {"verify", "Usage: linkdex-cli verify [OPTIONS] FILE...|-W|-E\n", "verify: FILE is required"},
      {"query", "Usage: linkdex-cli query [OPTIONS] FILE|-W|-E TEXT...\n",
       "query: FILE is required"},
      {"import", "-o,--output TEXT            IDX file written; required unless -W or -E is given",
       "import: --output is required"},
  };
  for (const auto& c : cases) {
    const CliRun help = cli({c.command, "--help"});
    EXPECT_NE(help.out.find(c.shown), std::string::npos) << help.out;
    // FILE and --output must not be labelled as required in the help, since -W or -E can take
    // their place.
    for (const char* required :
         {"FILE TEXT REQUIRED", "FILE TEXT ... REQUIRED", "output TEXT REQUIRED"}) {
      EXPECT_EQ(help.out.find(required), std::string::npos) << help.out;
    }
    // Run bare, the command must still insist on the file, though the help no longer calls it
    // required.
    const CliRun run = cli({c.command});
    EXPECT_EQ(run.code, 2) << c.command;
    EXPECT_NE(run.err.find(c.missing), std::string::npos) << run.err;
  }
  // A command -W and -E do not apply to keeps its plain usage.
  EXPECT_NE(cli({"merge", "--help"}).out.find("Usage: linkdex-cli merge [OPTIONS] FILES...\n"),
            std::string::npos);
}

// ---- shell completions ----

// What the bash completion offers for a command line, the word under the
// cursor last: the completion loaded into a bash of its own, run in dir.
std::vector<std::string> completed(const fs::path& dir, const std::string& line) {
  // Plays the shell's part by hand: it fills COMP_WORDS and COMP_CWORD, calls the completion
  // function and prints COMPREPLY. read drops a blank at the end of the line, so the case
  // statement adds an empty last word there: "linkdex-cli " becomes two words, the second still to
  // be completed. Sorting in the C locale gives the same order on every machine, with capitals
  // before small letters.
  const std::string script =
      "source \"$1\" || exit 9\n"
      "read -ra COMP_WORDS <<< \"$2\"\n"
      "case $2 in *' ') COMP_WORDS+=('') ;; esac\n"
      "COMP_CWORD=$((${#COMP_WORDS[@]} - 1))\n"
      "_linkdex_cli\n"
      "printf '%s\\n' \"${COMPREPLY[@]}\" | LC_ALL=C sort\n";
  // The word "bash" after the script becomes $0, so the completion file is $1 and the line $2. The
  // two --no options keep the startup files of whoever runs the tests from changing the result.
  const CliRun run = runProgram(
      {"/bin/bash", "--norc", "--noprofile", "-c", script, "bash", BASH_COMPLETION, line}, {}, "",
      60, dir.string());
  EXPECT_EQ(run.code, 0) << run.err;
  std::vector<std::string> words;
  std::istringstream in(run.out);
  for (std::string w; std::getline(in, w);) {
    // With nothing to offer, printf still prints one empty line, which would otherwise count as a
    // completion.
    if (!w.empty()) words.push_back(w);
  }
  return words;
}

TEST_F(Daily, TheBashCompletionCompletesCommandsOptionsValuesAndIndexFiles) {
  // Only the names count here, so the indexes are empty. Old.IDX shows that the ending is matched
  // in either case, and notes.txt must appear just where any file will do.
  put("web.idx", {});
  put("Old.IDX", {});
  writeFile(dir / "notes.txt", "");
  fs::create_directory(dir / "sub");
  using Words = std::vector<std::string>;
  // The expected words stand in C-locale order, as completed returns them, so "Old.IDX" comes
  // before "sub". A new command or option value has to be put in at its sorted place.
  const struct {
    std::string line;
    Words words;
  } cases[] = {
      {"linkdex-cli e", {"edit", "export"}},
      {"linkdex-cli d", {"delete"}},
      {"linkdex-cli ",
       {"add", "check", "delete", "edit", "export", "find", "import", "list", "merge", "open",
        "query", "sort", "verify"}},
      {"linkdex-cli delete --p", {"--purge"}},
      {"linkdex-cli open web.idx 1 --a", {"--any-scheme"}},
      {"linkdex-cli import --from ", {"chromium", "firefox"}},
      {"linkdex-cli export --format ", {"csv", "html", "json", "vcard"}},
      {"linkdex-cli import --format ", {"csv", "html", "json", "vcard"}},
      {"linkdex-cli sort x.idx --by ", {"address", "name"}},
      {"linkdex-cli find x.idx smith --field ", {"address", "name", "what"}},
      {"linkdex-cli add --kind e", {"email"}},
      {"linkdex-cli list ", {"Old.IDX", "sub", "web.idx"}},  // index files and folders only
      {"linkdex-cli edit w", {"web.idx"}},
      {"linkdex-cli import --format csv n", {"notes.txt"}},  // INPUT is any file
      {"linkdex-cli add web.idx --name ", {}},               // a text: nothing to offer
  };
  for (const auto& c : cases) EXPECT_EQ(completed(dir, c.line), c.words) << c.line;

  // Every option a command's --help shows is offered for it, and no other.
  const char* commands[] = {"verify", "list",   "find",  "add",  "edit",  "delete", "sort",
                            "export", "import", "query", "open", "check", "merge"};
  for (const char* command : commands) {
    Words shown;
    // The help text serves as the list to compare with, so an option added to a command but not to
    // the completion fails here without any change to this test.
    std::istringstream help(cli({command, "--help"}).out);
    for (std::string line; std::getline(help, line);) {
      if (!line.starts_with("  -")) continue;
      // Cuts out the names between the two leading blanks and the next blank: "  -o,--output TEXT"
      // gives "-o,--output", which the inner loop splits at the comma. Without a further blank,
      // the count is still larger than the line and the rest is taken whole.
      std::istringstream names(line.substr(2, line.find(' ', 2) - 2));
      for (std::string name; std::getline(names, name, ',');) {
        if (name != "-h") shown.push_back(name);  // --help is offered, its short form is not
      }
    }
    // Orders by byte value, as the C-locale sort in completed does; the vectors are compared
    // element by element, so both sides need the same order.
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(completed(dir, std::string("linkdex-cli ") + command + " -"), shown) << command;
  }
}

// ---- open ----

TEST_F(Daily, OpenOpensOnlyWhatABrowserOrAMailClientShould) {
  const fs::path bin = root / "bin";
  fs::create_directory(bin);
  writeFile(bin / "xdg-open", "#!/bin/sh\nprintf '%s' \"$1\" > \"$ARGS_OUT\"\n");
  fs::permissions(bin / "xdg-open", fs::perms::owner_all);
  const std::vector<std::string> env = {"PATH=" + bin.string() + ":/usr/bin:/bin",
                                        "ARGS_OUT=" + (root / "args").string()};
  const struct {
    std::string address;
    std::string opened;  // empty: refused
    std::string named;   // what the refusal names
  } cases[] = {
      {"http://a.example/", "http://a.example/", ""},
      {"HTTPS://a.example/", "HTTPS://a.example/", ""},
      {"ftp://files.example/x", "ftp://files.example/x", ""},
      {"a.example/page", "http://a.example/page", ""},
      {"a.example:8080/page", "http://a.example:8080/page", ""},
      {"localhost:3000", "http://localhost:3000", ""},
      {"file:///etc/passwd", "", "\"file:\""},
      {"FILE:///etc/passwd", "", "\"file:\""},
      {"javascript:alert(1)", "", "\"javascript:\""},
      {"data:text/html,<script>x</script>", "", "\"data:\""},
      {"vbscript:msgbox", "", "\"vbscript:\""},
      {"smb://evil.example/share", "", "\"smb:\""},
      {"ms-msdt:/id", "", "\"ms-msdt:\""},
      {"mailto:a@example.org", "", "\"mailto:\""},
      {"/etc/passwd", "", "a local path"},
      {"~/secret", "", "a local path"},
      {"../up", "", "a local path"},
  };
  for (const auto& c : cases) {
    put("web.idx", {entry("Site", c.address)});
    // Clears what the previous case left, so that a file found afterwards was written by this run.
    fs::remove(root / "args");
    const CliRun run = cli({"open", path("web.idx"), "1"}, env);
    if (c.opened.empty()) {
      EXPECT_EQ(run.code, 2) << c.address;
      EXPECT_NE(run.err.find(c.named), std::string::npos) << run.err;
      EXPECT_NE(run.err.find("--any-scheme"), std::string::npos) << run.err;
      // The exit code alone would not show it: the opener must not have been started at all.
      EXPECT_FALSE(fs::exists(root / "args")) << c.address;
      // --any-scheme hands it over as it is stored.
      const CliRun any = cli({"open", path("web.idx"), "1", "--any-scheme"}, env);
      EXPECT_EQ(any.code, 0) << any.err;
      EXPECT_EQ(readFile(root / "args"), c.address);
    } else {
      EXPECT_EQ(run.code, 0) << c.address << run.err;
      EXPECT_EQ(readFile(root / "args"), c.opened);
    }
  }
  // An e-mail index gives the mail client mailto: addresses only.
  put("email.idx", {entry("Ann", "ann@example.org"), entry("Bob", "MAILTO:bob@example.org"),
                    entry("Odd", "file:///etc/passwd")});
  for (const auto& [item, opened] :
       std::vector<std::pair<std::string, std::string>>{{"1", "mailto:ann@example.org"},
                                                        {"2", "MAILTO:bob@example.org"},
                                                        {"3", "mailto:file:///etc/passwd"}}) {
    ASSERT_EQ(cli({"open", path("email.idx"), item}, env).code, 0);
    // The file is not cleared between these items, but the three expected texts differ, so one
    // left by the item before could not pass.
    EXPECT_EQ(readFile(root / "args"), opened);
  }
  // A deleted entry is refused, whatever its address.
  put("web.idx", {marked(entry("Gone", "http://gone.example/"))});
  // The mail items above left this file behind; without removing it the final check that nothing
  // was opened would fail.
  fs::remove(root / "args");
  // --any-scheme lifts the limit on schemes, not the refusal of a deleted entry, so both forms
  // must end the same way although the address is plain http.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"open", path("web.idx"), "1"},
        {"open", path("web.idx"), "1", "--any-scheme"}}) {
    const CliRun run = cli(args, env);
    EXPECT_EQ(run.code, 2);
    EXPECT_NE(run.err.find("item 1 is deleted"), std::string::npos) << run.err;
  }
  EXPECT_FALSE(fs::exists(root / "args"));
}

}  // namespace
