// linkdex-cli as a user runs it: the built program in a child process, on
// files made here, with its output read back as a script, a browser or a
// mail client would read it.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/socket.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "cli_files.h"
#include "core/ansi.h"
#include "core/index_store.h"
#include "core/listing.h"
#include "core/sort.h"

namespace {

using namespace clifiles;

// Splits at LF and drops it; a CR would stay on the line. A final LF adds no empty line, so
// "a\nb\n" gives 2 lines, and empty text gives none, which is why callers check the size or the
// exit code before they index the result.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// How many files folder holds, without the hidden lock files beside an index.
std::ptrdiff_t filesIn(const fs::path& folder) {
  // Signed, so that the tests can compare it with plain int literals without a sign warning.
  return static_cast<std::ptrdiff_t>(namesIn(folder).size());
}

// Gives the tests their suite name and a base for Browsers. Googletest makes a new object for each
// test, so files made in one test's dir are not seen by the next.
class Cli : public CliFolder {};

// ---- usage ----

TEST_F(Cli, EveryCommandHasHelpAndBadUsageIsCodeTwo) {
  // Help has to exit with 0 and go to stdout, naming both the command and the word Usage, so that
  // it can be piped to a pager.
  for (const char* command : {"verify", "list", "find", "add", "edit", "delete", "sort", "export",
                              "import", "query", "open", "check"}) {
    const CliRun help = cli({command, "--help"});
    EXPECT_EQ(help.code, 0) << command;
    EXPECT_NE(help.out.find(command), std::string::npos) << command;
    EXPECT_NE(help.out.find("Usage"), std::string::npos) << command;
  }
  EXPECT_EQ(cli({"--version"}).out, "linkdex-cli 3.3\n");
  // The first case has no arguments at all, which is why the message below tests bad.empty()
  // before it reads bad[0]. The others are an unknown command, a missing file argument, and option
  // values outside what the command takes.
  for (const std::vector<std::string>& bad : {std::vector<std::string>{},
                                              {"frobnicate"},
                                              {"list"},
                                              {"find", "x.idx", "a", "--field", "b"},
                                              {"sort", "x.idx", "--by", "what"},
                                              {"check", "x.idx", "--jobs", "0"}}) {
    const CliRun run = cli(bad);
    EXPECT_EQ(run.code, CODE_ERROR) << (bad.empty() ? "" : bad[0]);
    // The complaint belongs on stderr alone; a script that reads stdout must not take it for data.
    EXPECT_TRUE(run.out.empty());
    EXPECT_FALSE(run.err.empty());
  }
}

// Found or done is 0, nothing found or a finding 1, an error of any kind 2.
TEST_F(Cli, ExitCodesAreThoseOfGrep) {
  writeFile(dir / "web.idx", idx({entry("Search", "http://search.example/")}));
  // One character short of the 240 a record has, so verify can read the file and reports a
  // finding, code 1. A missing file or a folder cannot be read at all and gives code 2.
  writeFile(dir / "short.idx", std::string(239, 'x') + "\r\n");
  fs::create_directory(dir / "folder.idx");
  // The pairs to keep apart are "none", a search that ran and found nothing, code 1, and "", a
  // search that is refused, code 2. The add case repeats a stored address under another name,
  // which counts as an error too.
  const struct {
    std::vector<std::string> args;
    int code;
  } cases[] = {
      {{"find", path("web.idx"), "sea"}, CODE_DONE},
      {{"find", path("web.idx"), "none"}, CODE_NOTHING},
      {{"find", path("web.idx"), "日本"}, CODE_NOTHING},  // no entry can hold it: no match
      {{"find", path("web.idx"), ""}, CODE_ERROR},
      {{"query", path("web.idx"), "none"}, CODE_NOTHING},
      {{"verify", path("web.idx")}, CODE_DONE},
      {{"verify", path("short.idx")}, CODE_NOTHING},
      {{"verify", path("missing.idx")}, CODE_ERROR},
      {{"verify", path("folder.idx")}, CODE_ERROR},
      {{"list", path("missing.idx")}, CODE_ERROR},
      {{"list", path("web.idx"), "--frobnicate"}, CODE_ERROR},
      {{"add", path("web.idx"), "--name", "Again", "--address", "http://search.example/"},
       CODE_ERROR},
      {{"import", "--format", "csv", path("missing.csv"), "-o", path("new.idx")}, CODE_ERROR},
      {{"import", "--format", "csv", path("folder.idx"), "-o", path("new.idx")}, CODE_ERROR},
  };
  for (const auto& c : cases) {
    const CliRun run = cli(c.args);
    EXPECT_EQ(run.code, c.code) << c.args[0] << " " << c.args.back() << run.err;
    // Only errors have to explain themselves on stderr; for a search without matches the exit code
    // is enough.
    if (c.code == CODE_ERROR) {
      EXPECT_FALSE(run.err.empty()) << c.args[0];
    }
  }
  // Both failed imports name new.idx as their output, and neither may leave even an empty file
  // there.
  EXPECT_FALSE(fs::exists(dir / "new.idx"));
}

// ---- the field rule ----

// add and import --strict refuse what import without it changes, by one rule;
// a field of exactly its width is no change.
TEST_F(Cli, OneFieldRuleForAddAndImport) {
  // Each case goes through add, import --strict and plain import. An empty refusal means the field
  // is kept as it is; an empty lenient entry means that plain import cannot store the row and
  // writes it to the rejects file. The widths 60, 60 and 120 add up to the 240 characters of a
  // record.
  const struct {
    const char* problem;
    std::string name, address, what;
    const char* refusal;  // add's and --strict's reason, empty when the field is kept
    const char* report;   // the lenient import's report
    IndexEntry lenient;
  } cases[] = {
      {"exact widths", std::string(60, 'n'), std::string(60, 'a'), std::string(120, 'w'), "", "",
       entry(std::string(60, 'n'), std::string(60, 'a'), std::string(120, 'w'))},
      {"too wide", "n", std::string(61, 'a'), "",
       "address: has 61 characters, more than the 60 an address holds",
       "address: has 61 characters, more than the 60 an address holds; written to", ""},
      {"line break", "n", "http://a/", "one\ntwo", "what: holds a line break",
       "what: a line break or control character stored as a space",
       entry("n", "http://a/", "one two")},
      {"unheld", "日x", "http://a/", "", "name: holds 1 character the index cannot hold",
       "name: 1 character the index cannot hold, written in Latin letters: '日' as 'ri'",
       entry("rix", "http://a/")},
      {"deletion mark", "ûber", "http://a/", "",
       "name: begins with the character that marks a deleted entry",
       "stored with a space before it", entry(" ûber", "http://a/")},
  };
  // Quotes let the line break case stay inside one CSV field. Inner quotes are not doubled, so a
  // case must not contain any.
  auto quoted = [](const std::string& field) { return "\"" + field + "\""; };
  for (const auto& c : cases) {
    const fs::path sub = dir / "case";
    // The cases share their file names, so a target or rejects file left by the last case would
    // make the existence checks below meaningless.
    fs::remove_all(sub);
    fs::create_directory(sub);
    const std::string target = (sub / "web.idx").string();
    const bool kept = std::string(c.refusal).empty();
    const CliRun add = cli(
        {"add", target, "--name", c.name, "--address", c.address, "--what", c.what, "--strict"});
    EXPECT_EQ(add.code, kept ? CODE_DONE : CODE_ERROR) << c.problem << add.err;
    // For a kept field the refusal is empty, and find of an empty string succeeds at position 0,
    // so this line tests only the refused cases.
    EXPECT_NE(add.err.find(c.refusal), std::string::npos) << c.problem << add.err;
    EXPECT_EQ(fs::exists(target), kept) << c.problem;
    // add may have made the target; the strict import must start without it, or its existence
    // check would see add's file. Removing a file that is not there is no error.
    fs::remove(target);

    writeFile(sub / "in.csv", "name,address,what\r\n" + quoted(c.name) + "," + quoted(c.address) +
                                  "," + quoted(c.what) + "\r\n");
    const CliRun strict =
        cli({"import", "--format", "csv", (sub / "in.csv").string(), "-o", target, "--strict"});
    EXPECT_EQ(strict.code, kept ? CODE_DONE : CODE_ERROR) << c.problem << strict.err;
    EXPECT_NE(strict.err.find(c.refusal), std::string::npos) << c.problem << strict.err;
    EXPECT_EQ(fs::exists(target), kept) << c.problem;
    fs::remove(target);

    const CliRun lenient =
        cli({"import", "--format", "csv", (sub / "in.csv").string(), "-o", target});
    EXPECT_EQ(lenient.code, CODE_DONE) << c.problem << lenient.err;
    EXPECT_NE(lenient.err.find(c.report), std::string::npos) << c.problem << lenient.err;
    // An address is never changed: the entry goes to the rejects file whole.
    const bool rejected = c.lenient.empty();
    // A rejected row is not counted as changed: the 61 character address gives "0 fields changed",
    // while "日x" stored as "rix" gives "1 field changed".
    EXPECT_NE(lenient.err.find(kept || rejected ? "0 fields changed" : "1 field changed"),
              std::string::npos)
        << c.problem << lenient.err;
    EXPECT_EQ(fs::exists(target), !rejected) << c.problem;
    if (!rejected) {
      // The whole file is compared, so the stored entry must match in every byte, padding
      // included, and must be the only one.
      EXPECT_EQ(readFile(target), idx({c.lenient})) << c.problem;
    }
    EXPECT_EQ(fs::exists(sub / "web.rejects.csv"), rejected) << c.problem;
    if (rejected) {
      // Here the row is expected without quotes: the one rejected case holds no comma, quote or
      // line break. The address comes back with all 61 characters, not cut to 60.
      EXPECT_EQ(readFile(sub / "web.rejects.csv"),
                "name,address,what\r\n" + c.name + "," + c.address + "," + c.what + "\r\n");
    }
  }
}

// ---- verify ----

TEST_F(Cli, VerifyNamesTheFirstBadLineAndWhy) {
  // A record of the right length; verify accepts it although it is nothing but the letter r, so
  // the cases below differ only in line lengths, line ends and line count.
  const std::string record(240, 'r');
  struct Case {
    const char* name;
    std::string bytes;
    std::string report;
    int code;
  };
  std::string tooMany;
  for (int i = 0; i < 5002; ++i) tooMany += record + "\r\n";
  const std::vector<Case> cases = {
      {"empty.idx", "", "ok, 0 entries", 0},
      {"lf.idx", record + "\n" + record + "\r\n", "ok, 2 entries", 0},
      {"short.idx",
       record + "\r\n" + record + "\r\n" + std::string(239, 'x') + "\r\n" + record + "\r\n",
       "line 3: 239 characters, not 240", 1},
      {"long.idx", record + "\r\n" + std::string(1000, 'x') + "\r\n",
       "line 2: 1000 characters, not 240", 1},
      {"emptyline.idx", record + "\r\n\r\n", "line 2: 0 characters, not 240", 1},
      {"crcrlf.idx", record + "\r\r\n", "line 1: 241 characters, not 240", 1},
      {"unterminated.idx", record + "\r\n" + record, "line 2: no LF at the end, so it is not read",
       1},
      {"toomany.idx", tooMany,
       "line 5002: more lines than the 5001 an index holds; it and the lines after it are not read",
       1},
  };
  for (const Case& c : cases) {
    writeFile(dir / c.name, c.bytes);
    const CliRun run = cli({"verify", path(c.name)});
    // The complete output is compared, so a second report for the same file would fail here.
    EXPECT_EQ(run.out, path(c.name) + ": " + c.report + "\n") << c.name;
    EXPECT_EQ(run.code, c.code) << c.name;
  }
  // Several files: a bad one is a finding, a missing one an error that outweighs it.
  const CliRun all = cli({"verify", path("lf.idx"), path("short.idx"), path("missing.idx")});
  // The three files alone would give 0, 1 and 2; the highest wins.
  EXPECT_EQ(all.code, CODE_ERROR);
  // Two lines, because the missing file is reported on stderr and the two readable ones on stdout.
  EXPECT_EQ(lines(all.out).size(), 2u);
  EXPECT_NE(all.err.find("missing.idx"), std::string::npos);
}

// ---- list and find ----

TEST_F(Cli, ListAndFindGiveTheNumberedLinesAndJson) {
  // The mark overwrites the first character. The leading "-" is there to be lost, so that the name
  // still reads "Gone" for the search and the JSON below.
  IndexEntry gone = entry("-Gone", "http://gone.example/");
  gone[0] = static_cast<char>(DELETED_MARK);
  const std::vector<IndexEntry> entries = {entry("WWW Consortium", "https://www.w3.example/"),
                                           entry("Élan", "http://elan.example/", "café"), gone,
                                           entry("plain", "http://plain.com", "x")};
  writeFile(dir / "web.idx", idx(entries));

  const CliRun list = cli({"list", path("web.idx")});
  EXPECT_EQ(list.code, 0);
  ASSERT_EQ(lines(list.out).size(), 4u);
  // Entries are held in the ANSI character set and the output is UTF-8, so the expected line is
  // converted before the comparison.
  EXPECT_EQ(lines(list.out)[1], ansiToUtf8(numberedLine(2, entries[1])));

  struct Case {
    std::vector<std::string> args;
    std::vector<int> numbers;
  };
  for (const Case& c : std::vector<Case>{{{"www"}, {1}},
                                         {{"élan"}, {2}},
                                         {{"*"}, {1, 2, 3, 4}},
                                         {{"**"}, {}},
                                         {{"com ", "--field", "address"}, {4}},
                                         {{"gone"}, {3}},
                                         {{"CAFÉ", "--field", "what"}, {2}}}) {
    std::vector<std::string> args = {"find", path("web.idx")};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const CliRun run = cli(args);
    std::vector<std::string> expected;
    // Found lines keep their number in the index rather than being counted afresh: "gone" gives
    // the line numbered 3, which is entries[2].
    for (int n : c.numbers) expected.push_back(ansiToUtf8(numberedLine(n, entries[n - 1])));
    EXPECT_EQ(lines(run.out), expected) << c.args[0];
    EXPECT_EQ(run.code, c.numbers.empty() ? CODE_NOTHING : CODE_DONE) << c.args[0];
  }

  // All four names hold an n: Consortium, Élan, Gone and plain. The results therefore stand in
  // index order and json[2] is entry 3.
  const nlohmann::json json =
      nlohmann::json::parse(cli({"find", path("web.idx"), "n", "--json"}).out);
  // ASSERT rather than EXPECT, since the lines below index into the array.
  ASSERT_EQ(json.size(), 4u);
  EXPECT_EQ(json[2]["number"], 3);
  EXPECT_EQ(json[2]["name"], "Gone");
  EXPECT_EQ(json[2]["deleted"], true);
  EXPECT_EQ(json[1]["name"], "Élan");
  EXPECT_EQ(json[1]["what"], "café");
  EXPECT_EQ(json[1]["deleted"], false);
}

TEST_F(Cli, ARejectedFileIsRefusedByEveryCommand) {
  // A single line of 239 characters, so no command can take a record from the file. The two that
  // write, add and sort, are among those tried.
  writeFile(dir / "bad.idx", std::string(239, 'x') + "\r\n");
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"list", path("bad.idx")},
        {"find", path("bad.idx"), "x"},
        {"export", path("bad.idx"), "--format", "csv"},
        {"query", path("bad.idx"), "x"},
        {"add", path("bad.idx"), "--name", "n", "--address", "a"},
        {"sort", path("bad.idx"), "--by", "name"}}) {
    const CliRun run = cli(args);
    EXPECT_EQ(run.code, CODE_ERROR) << args[0];
    // The file name is in capitals and joined to the words without a space, the same text
    // readIndexFile shows in the message line. The command adds the line and its length behind it.
    EXPECT_NE(run.err.find("BAD.IDXis either corrupted or not an IDX-file! (line 1: 239"),
              std::string::npos)
        << args[0] << run.err;
  }
  // The refusal has to come before anything is written.
  EXPECT_EQ(readFile(dir / "bad.idx"), std::string(239, 'x') + "\r\n");
}

// ---- add and sort ----

TEST_F(Cli, AddFollowsTheInputRules) {
  IndexEntry gone = entry("Gone", "http://gone.example/");
  // The mark takes the place of the G, but the address stays whole, and the address is what the
  // duplicate check of the "Back" case finds.
  gone[0] = static_cast<char>(DELETED_MARK);
  const std::string start = idx({entry("Search", "http://search.example/"), gone});
  writeFile(dir / "web.idx", start);
  writeFile(dir / "email.idx", idx({entry("Ann", "ann@example.org")}));
  struct Case {
    std::string file;
    std::vector<std::string> args;
    int code;
    std::string message;
  };
  // The order matters, since the accepted cases add to the same files: web.idx starts with 2
  // entries, so "Case" becomes item 3 and the blank name item 4. In web.idx an address already
  // there is refused under any name, even when its entry is deleted; in email.idx "Ann B" may
  // share Ann's address. Case counts in addresses, so SEARCH is a new one, and a name of blanks
  // passes where an empty one does not.
  const std::vector<Case> cases = {
      {"web.idx",
       {"--name", "Other", "--address", "http://search.example/"},
       CODE_ERROR,
       "This WEB SITE already exists! (item 1)"},
      {"web.idx",
       {"--name", "Back", "--address", "http://gone.example/"},
       CODE_ERROR,
       "This WEB SITE already exists! (item 2)"},
      {"web.idx",
       {"--name", "", "--address", "http://x.example/"},
       CODE_ERROR,
       "needs a name and an address"},
      {"web.idx",
       {"--name", "x", "--address", std::string(61, 'a')},
       CODE_ERROR,
       "more than the 60 an address holds"},
      {"web.idx",
       {"--name", "日本", "--address", "http://jp.example/", "--strict"},
       CODE_ERROR,
       "cannot hold"},
      {"web.idx", {"--name", "a\nb", "--address", "http://lf.example/"}, CODE_ERROR, "line break"},
      {"email.idx",
       {"--name", "Ann", "--address", "ann@example.org"},
       CODE_ERROR,
       "This E-MAIL ADDRESS already exists! (item 1)"},
      {"email.idx", {"--name", "Ann B", "--address", "ann@example.org"}, 0, "item 2 added"},
      {"web.idx", {"--name", "Case", "--address", "http://SEARCH.example/"}, 0, "item 3 added"},
      {"web.idx",
       {"--name", "   ", "--address", "http://spaces.example/", "--what", "Wö"},
       0,
       "item 4 added"},
      {"new.idx", {"--name", "First", "--address", "http://first.example/"}, 0, "item 1 added"},
  };
  for (const Case& c : cases) {
    // new.idx does not exist before its case, so there is nothing to read.
    const std::string before = fs::exists(dir / c.file) ? readFile(dir / c.file) : "";
    std::vector<std::string> args = {"add", path(c.file)};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const CliRun run = cli(args);
    EXPECT_EQ(run.code, c.code) << c.args[1] << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.args[1] << run.err;
    // A refused add must leave the file exactly as it was, byte for byte.
    if (c.code != 0) {
      EXPECT_EQ(readFile(dir / c.file), before) << c.args[1];
    }
  }
  // The accepted entries stand behind the old ones in the order they were added, and the old
  // bytes, with the deleted entry, are unchanged.
  EXPECT_EQ(readFile(dir / "web.idx"), start + idx({entry("Case", "http://SEARCH.example/"),
                                                    entry("   ", "http://spaces.example/", "Wö")}));
  // --backup keeps the previous file under its .bak name.
  ASSERT_EQ(cli({"add", path("web.idx"), "--name", "B", "--address", "b", "--backup"}).code, 0);
  // A record is 240 characters and CR LF, 242 bytes. The backup has the 4 entries from before the
  // add, 968 bytes, and the index now has 5, 1210 bytes.
  EXPECT_EQ(readFile(dir / "web.bak").size(), 4u * 242);
  EXPECT_EQ(readFile(dir / "web.idx").size(), 5u * 242);
}

TEST_F(Cli, AFailedWriteKeepsTheOldFile) {
  // A read-only file system refuses even root.
  const fs::path mountPoint = dir / "ro";
  fs::create_directory(mountPoint);
  // Mounting needs privileges that an ordinary user lacks, so the test is skipped there instead of
  // failing.
  if (mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=1m") != 0) {
    GTEST_SKIP() << "cannot mount a tmpfs here";
  }
  const std::string old = idx({entry("Kept", "http://kept.example/"), entry("A", "http://a/")});
  writeFile(mountPoint / "web.idx", old);
  // Made read-only only now, because the old index had to be written first.
  ASSERT_EQ(mount("tmpfs", mountPoint.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, "size=1m"), 0);
  const CliRun add =
      cli({"add", (mountPoint / "web.idx").string(), "--name", "N", "--address", "n"});
  const CliRun sort = cli({"sort", (mountPoint / "web.idx").string(), "--by", "name"});
  writeFile(dir / "in.csv", "name,address\r\nx,http://x/\r\n");
  const CliRun import =
      cli({"import", "--format", "csv", path("in.csv"), "-o", (mountPoint / "web.idx").string()});
  // Read before the unmount, which takes the files away. The expectations come after it, so a
  // failed one does not leave the file system mounted.
  const std::string after = readFile(mountPoint / "web.idx");
  const auto left = filesIn(mountPoint);
  umount(mountPoint.c_str());
  // All three commands that write must say that the file is as it was, and the comparison below
  // proves it.
  for (const CliRun* run : {&add, &sort, &import}) {
    EXPECT_EQ(run->code, CODE_ERROR);
    EXPECT_NE(run->err.find("is as it was"), std::string::npos) << run->err;
  }
  EXPECT_EQ(after, old);
  // Only web.idx: no temporary or backup file may be left by the three attempts.
  EXPECT_EQ(left, 1);

  // A full disk: the new file is larger than the room left, so a writer that
  // truncated the old file first would lose it half way.
  const fs::path full = dir / "full";
  fs::create_directory(full);
  ASSERT_EQ(mount("tmpfs", full.c_str(), "tmpfs", 0, "size=64k"), 0);
  writeFile(full / "web.idx", old);
  // Twice the size of the file system. The stream's error is not looked at, since filling the room
  // is the purpose.
  writeFile(full / "filler", std::string(128 * 1024, 'f'));  // cut short where the room ends
  std::string many = "name,address\r\n";
  // 100 new entries need 24200 bytes, far more than the 484 bytes of the old index would free.
  for (int i = 0; i < 100; ++i)
    many += "n" + std::to_string(i) + ",http://" + std::to_string(i) + "/\r\n";
  writeFile(dir / "many.csv", many);
  const CliRun tooBig =
      cli({"import", "--format", "csv", path("many.csv"), "-o", (full / "web.idx").string()});
  // As above, the results are taken before the unmount and judged after it. Two files are
  // expected, the index and the filler.
  const std::string kept = readFile(full / "web.idx");
  const auto files = filesIn(full);
  umount(full.c_str());
  EXPECT_EQ(tooBig.code, CODE_ERROR);
  EXPECT_NE(tooBig.err.find("is as it was"), std::string::npos) << tooBig.err;
  EXPECT_EQ(kept, old);
  EXPECT_EQ(files, 2);  // no temporary file left beside it
}

TEST_F(Cli, SortIsTheProgramsSortWithDeletedEntriesRemoved) {
  // The two Gamma entries agree in name and address and differ only in the last field, so the
  // order of equal keys is compared as well. "Alpha" and "beta" differ in case.
  std::vector<IndexEntry> entries = {entry("beta", "http://b/"), entry("Alpha", "http://z/"),
                                     entry("Gamma", "http://a/", "2"),
                                     entry("Gamma", "http://a/", "1"), entry("delta", "http://d/")};
  // delta is deleted, so 4 of the 5 entries are left after the sort.
  entries[4][0] = static_cast<char>(DELETED_MARK);
  for (const auto& [by, start] : {std::pair{"name", SORT_BY_NAME}, {"address", SORT_BY_ADDRESS}}) {
    for (const bool descending : {false, true}) {
      // Written anew in each round, because the command replaces the file with its sorted form.
      writeFile(dir / "web.idx", idx(entries));
      std::vector<std::string> args = {"sort", path("web.idx"), "--by", by};
      if (descending) args.push_back("--descending");
      const CliRun run = cli(args);
      EXPECT_EQ(run.code, 0) << run.err;
      std::vector<IndexEntry> expected = entries;
      // The expected file comes from the same functions that sortCommand uses, in the same order:
      // first the deleted entries go, then the 4 that are left are sorted. resize cuts off the
      // slot the deleted one leaves.
      const std::int32_t count = removeDeleted(expected, 5);
      sortEntries(expected, count, start, descending);
      expected.resize(static_cast<std::size_t>(count));
      EXPECT_EQ(readFile(dir / "web.idx"), idx(expected)) << by << descending;
    }
  }
  writeFile(dir / "one.idx", idx({entry("x", "y")}));
  // A single entry is refused; sortCommand too asks for at least 2.
  EXPECT_EQ(cli({"sort", path("one.idx"), "--by", "name"}).code, CODE_ERROR);
  // A last line the reader passes over would be lost by a rewrite: refused.
  writeFile(dir / "tail.idx", idx(entries) + std::string(240, 't'));
  const CliRun tail = cli({"sort", path("tail.idx"), "--by", "name"});
  EXPECT_EQ(tail.code, CODE_ERROR);
  EXPECT_NE(tail.err.find("line 6: no LF at the end"), std::string::npos);
  // 5 * 242 + 240 = 1450 bytes: the unterminated tail is still there.
  EXPECT_EQ(readFile(dir / "tail.idx").size(), 5u * 242 + 240);
}

// ---- export and import ----

TEST_F(Cli, ExportThenImportGivesTheSameBytes) {
  // The fields hold what the formats have to escape: & < > and quotes for HTML, commas and quotes
  // for CSV, semicolons, commas and backslashes for vCard. One entry fills all three fields to
  // their widths, 60, 60 and 120, where an added character would not fit.
  const std::vector<IndexEntry> web = {
      entry("Weather & Radar <live>", "https://weather.example/?a=1&b=\"2\"", "Forecasts, maps"),
      entry("Café Müller", "http://cafe.example/", "Ünïcödé € – “quotes”"),
      entry(std::string(60, 'N'), std::string(60, 'A'), std::string(120, 'W')),
      entry("Comma, \"quote\"", "http://c.example/", "semi; back\\slash")};
  const std::vector<IndexEntry> email = {
      entry("Ann Example", "ann@example.org", "Note, with; all\\ C:\\new"),
      entry("Zoë", "zoe@example.org"), entry("Long", "long@example.org", std::string(120, 'n'))};
  writeFile(dir / "web.idx", idx(web));
  writeFile(dir / "email.idx", idx(email));
  for (const auto& [file, format] : {std::pair{"web.idx", "html"},
                                     {"web.idx", "csv"},
                                     {"email.idx", "vcard"},
                                     {"email.idx", "csv"}}) {
    const CliRun exported = cli({"export", path(file), "--format", format});
    ASSERT_EQ(exported.code, 0) << format;
    const std::string copy = std::string("copy-") + format + "-" + file;
    // The file has no extension, so the format must come from --format.
    writeFile(dir / "exported", exported.out);
    // With --strict a field that would have to change fails the import, so an escape read back
    // wrongly cannot pass as a repaired field.
    const CliRun imported =
        cli({"import", "--format", format, path("exported"), "-o", path(copy), "--strict"});
    EXPECT_EQ(imported.code, 0) << format << imported.err;
    // Equal bytes mean equal order, padding and line ends as well as equal text.
    EXPECT_EQ(readFile(dir / copy), readFile(dir / file)) << format << " " << file;
  }
  // The same file once more: every entry is a duplicate and nothing changes.
  writeFile(dir / "again.csv", cli({"export", path("web.idx"), "--format", "csv"}).out);
  // Imports into the file the list came from, which exists already: new entries would be added
  // behind the old ones, so the unchanged bytes show that the 4 rows were recognised as
  // duplicates.
  const CliRun again = cli({"import", "--format", "csv", path("again.csv"), "-o", path("web.idx")});
  EXPECT_NE(again.err.find("0 entries imported into " + path("web.idx") + ", 4 duplicates"),
            std::string::npos)
      << again.err;
  EXPECT_EQ(readFile(dir / "web.idx"), idx(web));
}

// Each format but JSON writes only the live entries and says how many it left
// out; JSON keeps the deleted ones, marked.
TEST_F(Cli, ExportLeavesDeletedEntriesOutExceptInJson) {
  // marked puts the deletion mark over the G of "Gone", so the checks below look for the address,
  // which stays whole.
  writeFile(dir / "web.idx",
            idx({entry("Kept", "kept@example.org"), marked(entry("Gone", "gone@example.org")),
                 entry("Also", "also@example.org")}));
  for (const char* format : {"html", "csv", "vcard", "json"}) {
    SCOPED_TRACE(format);
    const CliRun run = cli({"export", path("web.idx"), "--format", format});
    ASSERT_EQ(run.code, CODE_DONE) << run.err;
    EXPECT_NE(run.out.find("kept@example.org"), std::string::npos);
    EXPECT_NE(run.out.find("also@example.org"), std::string::npos);
    const bool json = std::string(format) == "json";
    // One line for both rules: the deleted address must be in the JSON and must be missing from
    // the other three formats.
    EXPECT_EQ(run.out.find("gone@example.org") != std::string::npos, json);
    // The note is wanted on stderr, where it cannot mix with the exported data, and JSON must not
    // give it, as nothing was left out there.
    EXPECT_EQ(run.err.find("1 deleted entries left out") != std::string::npos, !json) << run.err;
  }
}

TEST_F(Cli, ABrowsersBookmarkFileImportsWithItsReports) {
  // FIXTURES is a string literal set by the build, joined to the file name by the compiler.
  const CliRun run =
      cli({"import", "--format", "html", FIXTURES "/bookmarks.html", "-o", path("web.idx")});
  ASSERT_EQ(run.code, 0) << run.err;
  const std::string longUrl = "https://long.example/" + std::string(300 - 21, 'a');
  EXPECT_EQ(
      readFile(dir / "web.idx"),
      idx({entry("Weather & Radar", "https://weather.example/", "Forecasts <daily> \"live\""),
           entry("Café Müller", "https://cafe.example/menu?a=1&b=2", "Café & Food"),
           entry("dong jingno tian qi", "https://tokyo.example/", "Café & Food / Deeper"),
           entry("Pogoda Moskva", "https://moscow.example/", "Café & Food / Deeper"),
           entry("https://untitled.example/", "https://untitled.example/", "Bookmarks Toolbar"),
           entry("Price in € – €5", "https://euro.example/", "Bookmarks Toolbar")}));
  const std::vector<std::string> expected = {
      "line 20: name: 5 characters the index cannot hold, written in Latin letters: '東京の天気' "
      "as 'dong jingno tian qi'",
      "line 21: name: 12 characters the index cannot hold, written in Latin letters: 'Погода' as "
      "'Pogoda', 'Москва' as 'Moskva'",
      "line 29: address: has 300 characters, more than the 60 an address holds; written to " +
          path("web.rejects.html"),
      "line 14: a saved query, not an address, skipped",
      "line 31: a link without an address, skipped",
      "6 entries imported into " + path("web.idx") +
          ", 1 duplicate skipped, 2 items skipped, 2 fields changed (2 fields written in Latin "
          "letters), 1 address the index cannot hold written to " +
          path("web.rejects.html")};
  // Each report is looked for on its own, so their order on stderr is not fixed by this test.
  for (const std::string& report : expected) {
    EXPECT_NE(run.err.find(report), std::string::npos) << report << "\n" << run.err;
  }
  // The rejected link, whole, in a bookmark file of its own.
  const CliRun again = cli({"import", path("web.rejects.html"), "-o", path("second.idx"),
                            "--rejects", path("again.html")});
  EXPECT_EQ(again.code, CODE_DONE) << again.err;
  EXPECT_NE(
      readFile(dir / "again.html").find("<A HREF=\"" + longUrl + "\">A very long address</A>"),
      std::string::npos);
  // Rejecting the link a second time gives the same bytes, so nothing of it is lost on the way.
  EXPECT_EQ(readFile(dir / "again.html"), readFile(dir / "web.rejects.html"));
  // No entry was imported, so no index is made.
  EXPECT_FALSE(fs::exists(dir / "second.idx"));
  // --strict refuses the same file and writes nothing.
  const CliRun strict = cli({"import", "--format", "html", FIXTURES "/bookmarks.html", "-o",
                             path("strict.idx"), "--strict"});
  EXPECT_EQ(strict.code, CODE_ERROR);
  // Three: the two names that would be rewritten and the address that is too long.
  EXPECT_NE(strict.err.find("3 fields would change (--strict); nothing imported"),
            std::string::npos)
      << strict.err;
  EXPECT_FALSE(fs::exists(dir / "strict.idx"));
  EXPECT_FALSE(fs::exists(dir / "strict.rejects.html"));
}

TEST_F(Cli, CsvAndVcardEdges) {
  // A byte order mark, columns in another order and in capitals, doubled quotes, a line break
  // inside quotes, an empty line, a row ended by LF alone and a control character. The escape \x01
  // ends at the h, which is no hexadecimal digit; a letter from a to f there would become part of
  // it.
  writeFile(dir / "in.csv",
            "\xEF\xBB\xBFWhat,Name,Address,extra\r\n"
            "\"multi\r\nline\",\"A \"\"quoted\"\" name\",http://a/,x\r\n"
            "\r\n"
            ",No what,http://b/\n"
            "nul\x01here,,http://c/\r\n");
  const CliRun csv = cli({"import", "--format", "csv", path("in.csv"), "-o", path("web.idx")});
  EXPECT_EQ(csv.code, 0) << csv.err;
  // The CR LF inside the quotes becomes one space, not two, the empty name is filled with the
  // address, and the control character turns into a space.
  EXPECT_EQ(readFile(dir / "web.idx"),
            idx({entry("A \"quoted\" name", "http://a/", "multi line"),
                 entry("No what", "http://b/"), entry("http://c/", "http://c/", "nul here")}));
  EXPECT_NE(csv.err.find("columns not used: extra"), std::string::npos) << csv.err;
  writeFile(dir / "open.csv", "name,address\r\n\"never closed,x\r\n");
  const CliRun open = cli({"import", "--format", "csv", path("open.csv"), "-o", path("o.idx")});
  EXPECT_EQ(open.code, CODE_ERROR);
  EXPECT_NE(open.err.find("line 2: a quoted field that never ends"), std::string::npos);
  // Neither column is called name or address, so the rows cannot be assigned to fields.
  writeFile(dir / "header.csv", "title,link text\r\nx,y\r\n");
  EXPECT_EQ(cli({"import", "--format", "csv", path("header.csv"), "-o", path("o.idx")}).code,
            CODE_ERROR);
  // Both refused imports were to write o.idx.
  EXPECT_FALSE(fs::exists(dir / "o.idx"));

  // The first card has no FN, so the name is put together from N; its address is folded over two
  // lines, "exa" and "mple.org", and has the prefix "item1.". The second card has no address, and
  // the third has no END.
  writeFile(dir / "in.vcf",
            "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Example;Ann;;Dr.;\r\nitem1.EMAIL;TYPE=INTERNET:ann@"
            "exa\r\n mple.org\r\nEMAIL:ann@work.example\r\nNOTE:Line one\\nline two\\, "
            "and\\;more\r\nEND:VCARD\r\n"
            "BEGIN:VCARD\nVERSION:4.0\nFN:No Mail\nEND:VCARD\n"
            "BEGIN:VCARD\nVERSION:4.0\nFN:Bo\nEMAIL:bo@example.org\n");
  const CliRun vcard = cli({"import", "--format", "vcard", path("in.vcf"), "-o", path("book.idx")});
  EXPECT_EQ(vcard.code, 0) << vcard.err;
  // One entry for each address of the card, with the same name and note. Bo is missing, because a
  // card without its END is not imported.
  EXPECT_EQ(readFile(dir / "book.idx"),
            idx({entry("Dr. Ann Example", "ann@example.org", "Line one line two, and;more"),
                 entry("Dr. Ann Example", "ann@work.example", "Line one line two, and;more")}));
  EXPECT_NE(vcard.err.find("line 9: a card without an e-mail address"), std::string::npos);
  EXPECT_NE(vcard.err.find("line 13: a card that never ends"), std::string::npos);
}

// The two browsers' own stores, with only the tables and fields the import reads.
class Browsers : public Cli {
 protected:
  // Returns void because ASSERT macros leave the function with a plain return. A failure here does
  // not by itself end the test that called it.
  void makePlaces(const fs::path& file) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    // Bookmark rows give id, type, fk (the row in moz_places), parent, position, title and guid.
    // Docs, 15, lies in 14, that in 13 and that in the toolbar, 3, which makes the path "Bookmarks
    // Toolbar / Dev / Deeper". Bookmark 10 has the lower id but position 2, after 11 at position
    // 0, so sorting by id would give the wrong order.
    const char* sql = R"(
      CREATE TABLE moz_places (id INTEGER PRIMARY KEY, url LONGVARCHAR, title LONGVARCHAR);
      CREATE TABLE moz_bookmarks (id INTEGER PRIMARY KEY, type INTEGER, fk INTEGER DEFAULT NULL,
        parent INTEGER, position INTEGER, title LONGVARCHAR, guid TEXT UNIQUE);
      CREATE TABLE moz_bookmarks_deleted (guid TEXT PRIMARY KEY, dateRemoved INTEGER);
      INSERT INTO moz_places VALUES (1, 'https://weather.example/', 'Weather (history)'),
        (2, 'https://docs.example/', NULL), (3, 'https://gone.example/', 'Gone'),
        (4, 'place:sort=8', NULL), (5, 'https://tokyo.example/', NULL),
        (6, 'https://orphan.example/', NULL), (7, 'https://second.example/', NULL),
        (8, 'https://uber.example/', NULL);
      INSERT INTO moz_bookmarks VALUES
        (1, 2, NULL, 0, 0, '', 'root________'),
        (2, 2, NULL, 1, 0, 'menu', 'menu________'),
        (3, 2, NULL, 1, 1, 'toolbar', 'toolbar_____'),
        (4, 2, NULL, 1, 2, 'tags', 'tags________'),
        (5, 2, NULL, 1, 3, 'unfiled', 'unfiled_____'),
        (10, 1, 7, 2, 2, 'Second in menu', 'bm10'),
        (11, 1, 1, 2, 0, 'Weather', 'bm11'),
        (12, 3, NULL, 2, 1, NULL, 'sep12'),
        (13, 2, NULL, 3, 0, 'Dev', 'fo13'),
        (14, 2, NULL, 13, 0, 'Deeper', 'fo14'),
        (15, 1, 2, 14, 0, 'Docs', 'bm15'),
        (16, 1, 4, 2, 3, 'Most Visited', 'bm16'),
        (17, 2, NULL, 4, 0, 'weather-tag', 'fo17'),
        (18, 1, 1, 17, 0, NULL, 'bm18'),
        (19, 1, 5, 5, 0, '東京', 'bm19'),
        (21, 1, 8, 5, 1, 'ûber', 'bm21'),
        (20, 1, 6, 999, 0, 'Orphan', 'bm20');
      INSERT INTO moz_bookmarks_deleted VALUES ('bm03', 1700000000);
    )";
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
  }
};

TEST_F(Browsers, FirefoxPlacesImportsWhileTheBrowserHoldsItsLock) {
  const fs::path profile = dir / "home/.mozilla/firefox/abcd.default-release";
  fs::create_directories(profile);
  makePlaces(profile / "places.sqlite");
  // The two sections disagree on purpose: Path names abcd.default, which is not there, and only
  // the Default line of the install section leads to the folder made above.
  writeFile(dir / "home/.mozilla/firefox/profiles.ini",
            "[Profile0]\nName=default\nIsRelative=1\nPath=abcd.default\n\n"
            "[Install4F96D1932A9F858E]\nDefault=abcd.default-release\nLocked=1\n");
  // A running browser: a write transaction held open on the database.
  sqlite3* browser = nullptr;
  ASSERT_EQ(sqlite3_open((profile / "places.sqlite").c_str(), &browser), SQLITE_OK);
  // An exclusive transaction keeps ordinary readers out of the database, yet the import has to
  // succeed. The row it inserts is not committed.
  ASSERT_EQ(sqlite3_exec(browser,
                         "BEGIN EXCLUSIVE; INSERT INTO moz_places VALUES (50, 'https://new/', '');",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  // Sizes only: opening and closing the file here would drop this process's lock.
  const auto before = fs::file_size(profile / "places.sqlite");
  // HOME replaces the real one in the child, so the profile is looked for under dir and not in the
  // home of whoever runs the tests.
  const CliRun run = cli({"import", "--from", "firefox", "-o", path("web.idx")},
                         {"HOME=" + (dir / "home").string()});
  EXPECT_EQ(run.code, 0) << run.err;
  // Menu first, then the toolbar, then the unfiled links. Links directly in the menu get no folder
  // text, and the tag on Weather becomes "[weather-tag]" in its last field.
  EXPECT_EQ(readFile(dir / "web.idx"),
            idx({entry("Weather", "https://weather.example/", "[weather-tag]"),
                 entry("Second in menu", "https://second.example/"),
                 entry("Docs", "https://docs.example/", "Bookmarks Toolbar / Dev / Deeper"),
                 entry("dong jing", "https://tokyo.example/", "Other Bookmarks"),
                 entry(" ûber", "https://uber.example/", "Other Bookmarks")}));
  // The separator, the tag folder's link and the link outside the tree are passed over.
  const std::string summary = "5 entries imported into " + path("web.idx") +
                              ", 0 duplicates skipped, 1 item skipped, 2 fields changed";
  for (const std::string& report :
       {std::string("bookmark 16: a saved query, not an address, skipped"),
        std::string("bookmark 21: name: begins with the character that marks a deleted entry"),
        summary}) {
    EXPECT_NE(run.err.find(report), std::string::npos) << report << "\n" << run.err;
  }
  // The browser's transaction goes on undisturbed and no file was left beside it.
  EXPECT_EQ(sqlite3_exec(browser, "COMMIT;", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(browser);
  EXPECT_EQ(before, fs::file_size(profile / "places.sqlite"));
  // A journal or any other file SQLite might have made beside the database would show up here.
  for (const auto& e : fs::directory_iterator(profile)) {
    EXPECT_EQ(e.path().filename(), "places.sqlite");
  }
  // An explicit profile folder; a missing one is a clear refusal.
  EXPECT_EQ(
      cli({"import", "--from", "firefox", "--profile", profile.string(), "-o", path("again.idx")})
          .code,
      0);
  // With --profile the named folder is used, and one without a database ends in an error rather
  // than an empty import.
  const CliRun missing =
      cli({"import", "--from", "firefox", "--profile", path("nowhere"), "-o", path("x.idx")});
  EXPECT_EQ(missing.code, CODE_ERROR);
  EXPECT_NE(missing.err.find("no such database"), std::string::npos);
}

TEST_F(Browsers, ChromiumBookmarksImportWhileTheFileIsLocked) {
  const fs::path profile = dir / "config/chromium/Default";
  fs::create_directories(profile);
  // nlohmann::json makes an object of a list whose items are all pairs that begin with a string,
  // and an array of other lists, so the braces decide the shape. Object keys are kept sorted:
  // bookmark_bar, other, synced.
  const nlohmann::json bookmarks = {
      {"checksum", "0"},
      {"version", 1},
      {"roots",
       {{"bookmark_bar",
         {{"name", "Bookmarks bar"},
          {"type", "folder"},
          {"children",
           {{{"type", "url"}, {"name", "Weather"}, {"url", "https://weather.example/"}},
            {{"type", "folder"},
             {"name", "Dev"},
             {"children",
              {{{"type", "folder"},
                {"name", "Deeper"},
                {"children",
                 {{{"type", "url"}, {"name", "Docs"}, {"url", "https://docs.example/"}}}}},
               {{"type", "url"}, {"name", "Ελληνικά"}, {"url", "https://greek.example/"}}}}},
            {{"type", "url"}, {"name", "No address"}},
            {{"type", "separator"}, {"name", "----"}}}}}},
        {"other",
         {{"name", "Other bookmarks"},
          {"type", "folder"},
          {"children",
           {{{"type", "url"}, {"name", "Weather again"}, {"url", "https://weather.example/"}},
            {{"type", "url"}, {"name", "ûber"}, {"url", "https://uber.example/"}}}}}},
        {"synced",
         {{"name", "Mobile bookmarks"},
          {"type", "folder"},
          {"children", nlohmann::json::array()}}}}}};
  writeFile(profile / "Bookmarks", bookmarks.dump());
  const int lock = open((profile / "Bookmarks").c_str(), O_RDWR);
  // The lock is advisory: it stops only programs that ask for it, so the import must read the file
  // without waiting for it. It lasts until the descriptor is closed after the run.
  ASSERT_EQ(flock(lock, LOCK_EX), 0);
  const CliRun run = cli({"import", "--from", "chromium", "-o", path("web.idx")},
                         {"XDG_CONFIG_HOME=" + (dir / "config").string()});
  close(lock);
  EXPECT_EQ(run.code, 0) << run.err;
  IndexEntry uber = entry(" ûber", "https://uber.example/", "Other bookmarks");
  // Depth first, as the file lists them: Docs, inside Dev / Deeper, comes before the Greek link
  // that stands in Dev itself. The top folder's text is the name in the file, "Bookmarks bar".
  EXPECT_EQ(readFile(dir / "web.idx"),
            idx({entry("Weather", "https://weather.example/", "Bookmarks bar"),
                 entry("Docs", "https://docs.example/", "Bookmarks bar / Dev / Deeper"),
                 entry("Ellenika", "https://greek.example/", "Bookmarks bar / Dev"), uber}));
  // The separator is passed over.
  const std::string summary = "4 entries imported into " + path("web.idx") +
                              ", 1 duplicate skipped, 1 item skipped, 2 fields changed";
  // Folders count in the numbering: Weather 1, Dev 2, Deeper 3, Docs 4, the Greek link 5, so the
  // one without an address is 6.
  for (const std::string& report :
       {std::string("bookmark 6: a link without an address, skipped"),
        std::string("begins with the character that marks a deleted entry, stored with a space "
                    "before it"),
        summary}) {
    EXPECT_NE(run.err.find(report), std::string::npos) << report << "\n" << run.err;
  }
  // Cut off in the middle of an array, so it does not parse; the import must fail as a whole and
  // make no index.
  writeFile(profile / "Bookmarks", "{\"roots\": [");
  const CliRun broken = cli(
      {"import", "--from", "chromium", "--profile", profile.string(), "-o", path("broken.idx")});
  EXPECT_EQ(broken.code, CODE_ERROR);
  EXPECT_FALSE(fs::exists(dir / "broken.idx"));
}

// ---- query ----

TEST_F(Cli, QueryReadsBackAsAMailClientReadsIt) {
  IndexEntry gone = entry("Ann Old", "ann@old.example");
  // The mark hides the A of the name, but "ann" still stands in the address, so this entry would
  // match the query below if deleted ones were searched.
  gone[0] = static_cast<char>(DELETED_MARK);
  writeFile(dir / "email.idx", idx({entry("Ann Example", "ann@example.org", "Work"),
                                    entry("Bob", "bob@example.org", "knows ann"), gone,
                                    entry("Zoë Ärger", "zoe@example.org")}));
  // A mail client takes the first line as a message, then address TAB name TAB other.
  auto read = [](const std::string& out) {
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> all = lines(out);
    // Starts at 1 to pass over the message line.
    for (std::size_t i = 1; i < all.size(); ++i) {
      std::vector<std::string> fields;
      std::istringstream in(all[i]);
      // getline gives no field after a final tab, so an entry with an empty last field comes back
      // as two fields, as in the row for Zoë.
      for (std::string f; std::getline(in, f, '\t');) fields.push_back(f);
      rows.push_back(fields);
    }
    return rows;
  };
  const CliRun ann = cli({"query", path("email.idx"), "ANN"});
  EXPECT_EQ(ann.code, 0);
  // Counts the two matches, without the deleted entry. Bob is one of them through his last field,
  // "knows ann".
  EXPECT_EQ(lines(ann.out)[0], "linkdex-cli: 2 entries in EMAIL.IDX");
  EXPECT_EQ(read(ann.out),
            (std::vector<std::vector<std::string>>{{"ann@example.org", "Ann Example", "Work"},
                                                   {"bob@example.org", "Bob", "knows ann"}}));
  // A small ä finds the capital Ä of the name.
  EXPECT_EQ(read(cli({"query", path("email.idx"), "ärger"}).out),
            (std::vector<std::vector<std::string>>{{"zoe@example.org", "Zoë Ärger"}}));
  const CliRun none = cli({"query", path("email.idx"), "nobody"});
  EXPECT_EQ(none.code, CODE_NOTHING);
  EXPECT_EQ(none.out, "No matches found!\n");  // the client shows its first line
}

// ---- open ----

TEST_F(Cli, OpenPassesTheAddressAsOneArgumentNeverThroughAShell) {
  const fs::path bin = dir / "bin";
  fs::create_directory(bin);
  writeFile(
      bin / "xdg-open",
      "#!/bin/sh\nprintf '%s\\n' \"$#\" > \"$ARGS_OUT\"\nprintf '%s' \"$1\" >> \"$ARGS_OUT\"\n");
  // The stream creates the file without execute permission, and it could not be run without it.
  fs::permissions(bin / "xdg-open", fs::perms::owner_all);
  // Run in dir, so that a shell would make the files there.
  const std::string hostile = "http://x.example/$(touch pwned);touch pwned2";
  writeFile(dir / "web.idx", idx({entry("Hostile", hostile), entry("Bare", "-help.example"),
                                  entry("Quote", "http://q/'\"`|&")}));
  writeFile(dir / "email.idx", idx({entry("Ann", "ann@example.org")}));
  // bin stands first in PATH, so the script is found before any installed xdg-open. ARGS_OUT
  // reaches it through linkdex-cli's own environment.
  const std::vector<std::string> env = {"PATH=" + bin.string() + ":/usr/bin:/bin",
                                        "ARGS_OUT=" + path("args")};
  struct Case {
    std::string file;
    std::string item;
    std::string argument;
  };
  for (const Case& c : std::vector<Case>{{"web.idx", "1", hostile},
                                         {"web.idx", "2", "http://-help.example"},
                                         {"web.idx", "3", "http://q/'\"`|&"},
                                         {"email.idx", "1", "mailto:ann@example.org"}}) {
    // Otherwise the output of the last case could pass for this one when the script does not run.
    fs::remove(dir / "args");
    // Calls runProgram itself, because cli() has no parameter for the folder the child runs in.
    const CliRun run = runProgram({LINKDEX_CLI, "open", path(c.file), c.item}, env, "", 60, dir);
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(readFile(dir / "args"), "1\n" + c.argument);
  }
  EXPECT_FALSE(fs::exists(dir / "pwned"));
  EXPECT_FALSE(fs::exists(dir / "pwned2"));
  // web.idx has 3 entries, so item 4 does not exist.
  EXPECT_EQ(cli({"open", path("web.idx"), "4"}, env).code, CODE_ERROR);
  // An opener that fails, here with code 3, is reported as the command's own error code 2. So is
  // one that cannot be found, in the run after this.
  writeFile(bin / "xdg-open", "#!/bin/sh\nexit 3\n");
  EXPECT_EQ(cli({"open", path("web.idx"), "1"}, env).code, CODE_ERROR);
  EXPECT_EQ(cli({"open", path("web.idx"), "1"}, {"PATH=" + path("empty")}).code, CODE_ERROR);
}

// ---- check ----

// The test server on 127.0.0.1, stopped by closing its stdin and then killed.
class Server {
 public:
  // Starts the script and waits for its first line, which has to be the port number. When anything
  // fails on the way port stays 0, so the tests assert that it is above 0 before they use it.
  Server() {
    int in[2], out[2];
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    std::string python = PYTHON, script = HTTP_SERVER;
    char* argv[] = {python.data(), script.data(), nullptr};
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv, environ) != 0) pid_ = 0;
    posix_spawn_file_actions_destroy(&actions);
    // Once the parent's copies are closed, the read below sees the end of the output if the script
    // dies, and does not wait out the minute.
    close(in[0]);
    close(out[1]);
    stdin_ = in[1];
    pollfd p{out[0], POLLIN, 0};
    std::string line;
    // Read byte by byte up to the line end. The limit of 60000 ms applies to each wait, which
    // leaves time for a slow start.
    char c;
    while (poll(&p, 1, 60000) > 0 && read(out[0], &c, 1) == 1 && c != '\n') line += c;
    close(out[0]);
    port = line.empty() ? 0 : std::stoi(line);
  }
  ~Server() {
    close(stdin_);
    if (pid_ > 0) {
      // Looks 50 times, 100 ms apart, so the script has about 5 seconds to end by itself.
      for (int i = 0; i < 50 && waitpid(pid_, nullptr, WNOHANG) == 0; ++i) usleep(100000);
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  int port = 0;

 private:
  // 0 means that no child was started, and the destructor then has nothing to wait for.
  pid_t pid_ = 0;
  int stdin_ = -1;
};

// Binds to port 0, which lets the system choose a free port, and asks getsockname which one it
// was. listen is not called, so a connection to that port is refused.
int closedPort() {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t size = sizeof a;
  getsockname(s, reinterpret_cast<sockaddr*>(&a), &size);
  close(s);  // nothing listens there now
  return ntohs(a.sin_port);
}

// A redirect to another scheme is never followed: a link check reads no
// local file and starts no other protocol's client.
TEST_F(Cli, CheckRefusesRedirectsToOtherSchemes) {
  Server server;
  ASSERT_GT(server.port, 0);
  const std::string base = "http://127.0.0.1:" + std::to_string(server.port);
  // The file exists, so a check that followed the file: redirect would succeed and not report the
  // link as dead.
  writeFile(dir / "secret.txt", "secret\n");
  const std::vector<std::string> targets = {"file://" + path("secret.txt"), "ftp://127.0.0.1:1/x",
                                            "gopher://127.0.0.1:1/x", "dict://127.0.0.1:1/x"};
  std::vector<IndexEntry> entries;
  for (const std::string& t : targets) entries.push_back(entry("to", base + "/to?u=" + t));
  // The same redirect, but to http: it shows that the others fail because of their scheme and not
  // because /to is broken.
  entries.push_back(entry("https", base + "/to?u=" + base + "/ok"));
  writeFile(dir / "web.idx", idx(entries));
  const CliRun run = cli({"check", path("web.idx"), "--timeout", "30", "--json"});
  EXPECT_EQ(run.code, CODE_NOTHING) << run.err;
  const nlohmann::json json = nlohmann::json::parse(run.out);
  // One result for each entry, in index order, so the loop below can use the same position for
  // both lists.
  ASSERT_EQ(json.size(), targets.size() + 1) << run.out;
  for (std::size_t i = 0; i < targets.size(); ++i) {
    EXPECT_EQ(json[i]["result"], "dead") << targets[i];
    // Leaves out the first letter, so that "Protocol" and "protocol" both match.
    EXPECT_NE(json[i]["error"].get<std::string>().find("rotocol"), std::string::npos)
        << json[i].dump();
  }
  EXPECT_EQ(json[targets.size()]["result"], "moved");  // a redirect to http is followed
}

TEST_F(Cli, CheckFindsTheDeadAndMovedLinks) {
  // Links that answer get a timeout far beyond any machine's load; only the
  // one that never answers gets a short one, which it cannot beat.
  const std::string generous = "30";
  Server server;
  ASSERT_GT(server.port, 0);
  const std::string base = "http://127.0.0.1:" + std::to_string(server.port);
  const std::string closed = "http://127.0.0.1:" + std::to_string(closedPort()) + "/";
  IndexEntry deleted = entry("Deleted", base + "/missing");
  // Its address answers 404, so it would be listed as dead if deleted entries were checked.
  deleted[0] = static_cast<char>(DELETED_MARK);
  writeFile(
      dir / "web.idx",
      idx({entry("ok", base + "/ok"), entry("moved", base + "/moved"),
           entry("missing", base + "/missing"), entry("error", base + "/error"),
           entry("nohead", base + "/nohead"), entry("closed", closed), entry("mail", "mailto:a@b"),
           deleted, entry("loop", base + "/loop"), entry("forbidden", base + "/forbidden")}));
  // Four checks run at once, but the results must still come out in the order of the index.
  const CliRun run = cli({"check", path("web.idx"), "--timeout", generous, "--jobs", "4"});
  EXPECT_EQ(run.code, CODE_NOTHING) << run.err;
  // The numbers are places in the index: mail, 7, and the deleted entry, 8, are passed over but
  // still counted, so loop is 9 and forbidden 10.
  const std::vector<std::string> expected = {
      "   2 moved 301 " + base + "/moved -> " + base + "/ok",
      "   3 dead 404 " + base + "/missing",
      "   4 dead 500 " + base + "/error",
      "   6 dead Couldn't connect to server " + closed,
      "   9 dead Number of redirects hit maximum amount " + base + "/loop",
      "  10 dead 403 " + base + "/forbidden"};
  const std::vector<std::string> got = lines(run.out);
  ASSERT_EQ(got.size(), expected.size()) << run.out;
  // rfind with position 0 tests whether the line begins with the expected text; more may follow
  // it.
  for (std::size_t i = 0; i < got.size(); ++i)
    EXPECT_EQ(got[i].rfind(expected[i], 0), 0u) << got[i];
  // 10 entries less the mail address and the deleted one are 8 links: 5 dead, 1 moved, and ok and
  // nohead, which are not listed.
  EXPECT_NE(run.err.find("8 links checked: 5 dead, 1 moved"), std::string::npos) << run.err;

  const nlohmann::json json =
      nlohmann::json::parse(cli({"check", path("web.idx"), "--timeout", generous, "--json"}).out);
  // The 5 dead links and the moved one; working links are left out of the JSON too.
  ASSERT_EQ(json.size(), 6u);
  EXPECT_EQ(json[0]["number"], 2);
  EXPECT_EQ(json[0]["result"], "moved");
  // status is the first answer, the redirect itself, and final_status the answer at the address it
  // led to.
  EXPECT_EQ(json[0]["status"], 301);
  EXPECT_EQ(json[0]["final_status"], 200);
  EXPECT_EQ(json[0]["final_address"], base + "/ok");

  writeFile(dir / "hang.idx", idx({entry("hang", base + "/hang")}));
  // The timeout is in seconds and may be a fraction.
  const CliRun hang = cli({"check", path("hang.idx"), "--timeout", "0.2"});
  EXPECT_EQ(hang.code, CODE_NOTHING) << hang.err;
  // A timeout is shown by the single word, in the place where other links have a status code or an
  // error text.
  EXPECT_EQ(lines(hang.out), std::vector<std::string>{"   1 dead timeout " + base + "/hang"});
  const nlohmann::json hangJson =
      nlohmann::json::parse(cli({"check", path("hang.idx"), "--timeout", "0.2", "--json"}).out);
  ASSERT_EQ(hangJson.size(), 1u);
  EXPECT_EQ(hangJson[0]["error"], "timeout");

  writeFile(dir / "good.idx", idx({entry("ok", base + "/ok"), entry("nohead", base + "/nohead")}));
  const CliRun good = cli({"check", path("good.idx"), "--timeout", generous});
  EXPECT_EQ(good.code, 0) << good.err;
  // When all the links work, stdout stays empty, so a script can take any output as a finding.
  EXPECT_EQ(good.out, "");
}

}  // namespace
