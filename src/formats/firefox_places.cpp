/*
 * Reads a profile's bookmarks with SQL from a temporary copy of its database and turns them into
 * parsed items. After the copy is made and opened, the tables are checked and the rows are loaded
 * into maps keyed by id, because a row may name a parent that comes later. Siblings are then
 * sorted, tag names are gathered by place, and a walk from the root builds the items and the list
 * of skipped ones. The walk relies on both earlier steps: sorting gives it the order, and the tag
 * map gives it each link's tags.
 */
#include "formats/firefox_places.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <set>

#include "formats/bookmark_html.h"
#include "formats/profile_folders.h"
#include "formats/text_parts.h"

namespace formats {

namespace {

// One row of moz_bookmarks with its address joined in. The url "\x01" is a marker for an address
// too long to keep, set while loading and reported by the walk.
struct Node {
  std::int64_t id = 0, parent = 0, position = 0;
  int type = 0;  // 1 link, 2 folder, others passed over
  std::string title, url, guid;
};

// sqlite3_close refuses to close a connection that still has unfinalized statements, so a
// Statement must be destroyed before its Database, which means declared after it. Closing a null
// handle does nothing.
struct Database {
  sqlite3* db = nullptr;
  ~Database() { sqlite3_close(db); }
};

struct Statement {
  sqlite3_stmt* stmt = nullptr;
  ~Statement() { sqlite3_finalize(stmt); }
};

// SQL NULL becomes an empty string. The length is asked for after the text, since
// sqlite3_column_text may convert the value and the byte count must be that of the converted form.
std::string columnText(sqlite3_stmt* stmt, int column) {
  const auto* text = sqlite3_column_text(stmt, column);
  return text != nullptr ? std::string(reinterpret_cast<const char*>(text),
                                       static_cast<std::size_t>(sqlite3_column_bytes(stmt, column)))
                         : std::string();
}

}  // namespace

std::string firefoxRootTitle(std::string_view guid, std::string_view title) {
  if (guid == "menu________") return "";
  if (guid == "toolbar_____") return "Bookmarks Toolbar";
  if (guid == "unfiled_____") return "Other Bookmarks";
  if (guid == "mobile______") return "Mobile Bookmarks";
  return std::string(title);
}

namespace {

// The database and its write-ahead log copied into a private folder, removed
// with it: the copy shows what the browser sees, its newest bookmarks still
// in the log included, and opening it cannot disturb the browser. The
// wal-index (-shm) is not copied: SQLite builds it again from the log.
class PrivateCopy {
 public:
  explicit PrivateCopy(const std::string& placesPath) {
    // TMPDIR counts only when it is an absolute path; unset, empty or relative, it gives way to
    // /tmp.
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern =
        std::string(tmp != nullptr && *tmp == '/' ? tmp : "/tmp") + "/linkdex-places-XXXXXX";
    // mkdtemp replaces the six X in place, so pattern must be a writable string, and it creates
    // the folder for this user alone.
    if (::mkdtemp(pattern.data()) == nullptr) {
      throw FormatError("Cannot copy " + placesPath + ": no private temporary folder (" +
                        std::strerror(errno) + ")");
    }
    folder_ = pattern;
    // SQLite finds a log by the database's name with "-wal" added, so the two copies must keep
    // matching names. The log is optional because a database closed in good order may have none.
    copy(placesPath, folder_ + "/places.sqlite", true);
    copy(placesPath + "-wal", folder_ + "/places.sqlite-wal", false);
  }
  // SQLite may have made its own -shm or -journal file beside the copy. rmdir removes only an
  // empty folder, so those names are unlinked as well.
  ~PrivateCopy() {
    for (const char* name :
         {"/places.sqlite", "/places.sqlite-wal", "/places.sqlite-shm", "/places.sqlite-journal"}) {
      ::unlink((folder_ + name).c_str());
    }
    ::rmdir(folder_.c_str());
  }
  // A second object with the same folder_ would delete the files under the first.
  PrivateCopy(const PrivateCopy&) = delete;
  PrivateCopy& operator=(const PrivateCopy&) = delete;
  std::string path() const { return folder_ + "/places.sqlite"; }

 private:
  // copied_ runs on from the database to its log, so the limit holds for their sum. The last read
  // usually comes up short and ends the loop, but gcount still tells how many bytes it brought,
  // and those are written first.
  void copy(const std::string& from, const std::string& to, bool required) {
    std::ifstream in(from, std::ios::binary);
    if (!in) {
      if (required) throw FormatError("Cannot open " + from + ": " + std::strerror(errno));
      return;
    }
    std::ofstream out(to, std::ios::binary);
    char buffer[65536];
    while (in) {
      in.read(buffer, sizeof buffer);
      copied_ += static_cast<std::uint64_t>(in.gcount());
      if (copied_ > MAX_PLACES_BYTES) {
        throw FormatError(from + " is larger than " + std::to_string(MAX_PLACES_BYTES >> 20) +
                          " MB with its log; nothing imported");
      }
      out.write(buffer, in.gcount());
    }
    // Writes are buffered, so a failure may show up only when the rest is flushed.
    if (!out.flush()) throw FormatError("Cannot copy " + from + ": the temporary folder is full");
  }
  std::string folder_;
  std::uint64_t copied_ = 0;
};

// Stops a statement that runs far longer than reading any real profile takes
// (a view that recurses, a table of millions of rows).
int stopLongQuery(void* steps) { return ++*static_cast<long*>(steps) > 200000 ? 1 : 0; }

// Asks for the type as well as the name, because a view called moz_places would run whatever query
// it was defined with. If the file is no database, the prepare fails, the statement stays null and
// the table is reported as missing.
void requireTables(sqlite3* db, const std::string& placesPath) {
  for (const char* table : {"moz_bookmarks", "moz_places"}) {
    Statement check;
    sqlite3_prepare_v2(db, "SELECT type FROM sqlite_master WHERE name = ?1", -1, &check.stmt,
                       nullptr);
    sqlite3_bind_text(check.stmt, 1, table, -1, SQLITE_STATIC);
    const int rc = sqlite3_step(check.stmt);
    const std::string type = rc == SQLITE_ROW ? columnText(check.stmt, 0) : "";
    if (type != "table") {
      throw FormatError(placesPath + " holds no bookmarks a browser wrote: " + table +
                        (type.empty() ? " is missing" : " is a " + type + ", not a table") +
                        "; nothing imported");
    }
  }
}

}  // namespace

Parsed readFirefoxPlaces(const std::string& placesPath) {
  struct stat info {};
  // Turns away folders, pipes and devices; stat follows a symbolic link, so a link to a regular
  // file passes.
  if (::stat(placesPath.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
    throw FormatError("Cannot open " + placesPath + ": no such database");
  }
  // Declared before the database and the statement so that it is destroyed last: the statement is
  // finalized, the connection closed, and only then are the files removed.
  const PrivateCopy copy(placesPath);
  // SQLite's own memory is bounded too, whatever the database asks of it.
  sqlite3_hard_heap_limit64(256LL << 20);
  Database database;
  // Opened for writing because SQLite has to build the wal-index beside the log. Without
  // SQLITE_OPEN_CREATE a missing file is an error, not a new empty database. A failed open usually
  // still leaves a handle, which holds the message and which Database closes.
  if (sqlite3_open_v2(copy.path().c_str(), &database.db, SQLITE_OPEN_READWRITE, nullptr) !=
      SQLITE_OK) {
    throw FormatError("Cannot open " + placesPath + ": " +
                      (database.db ? sqlite3_errmsg(database.db) : "out of memory"));
  }
  // The handler is called about every 1000 virtual machine instructions and stops the query after
  // 200000 calls, so roughly 200 million instructions. The count is shared by the table checks and
  // the main query.
  long steps = 0;
  sqlite3_progress_handler(database.db, 1000, stopLongQuery, &steps);
  requireTables(database.db, placesPath);
  Statement query;
  // Rows and text bounded: no title longer than a name can be read back, no
  // address longer than a browser takes, no more rows than MAX_ITEMS allows.
  const std::string sql =
      "SELECT b.id, b.type, b.parent, b.position, substr(b.title, 1, 4096), "
      "substr(p.url, 1, 65536), b.guid, b.fk, length(p.url) "
      "FROM moz_bookmarks b LEFT JOIN moz_places p ON p.id = b.fk LIMIT " +
      std::to_string(2 * MAX_ITEMS);
  // The LEFT JOIN keeps rows whose fk matches no place; their address is NULL and is loaded as an
  // empty string.
  if (sqlite3_prepare_v2(database.db, sql.c_str(), -1, &query.stmt, nullptr) != SQLITE_OK) {
    throw FormatError(placesPath +
                      " holds no bookmarks a browser wrote: " + sqlite3_errmsg(database.db));
  }
  std::map<std::int64_t, Node> nodes;
  std::map<std::int64_t, std::vector<std::int64_t>> children;
  std::map<std::int64_t, std::int64_t> placeOf;  // link id -> its place (fk)
  int rc;
  std::size_t bytes = 0;
  while ((rc = sqlite3_step(query.stmt)) == SQLITE_ROW) {
    // The sizes are added up before the row is copied into strings, so memory stays near the
    // bound.
    bytes += static_cast<std::size_t>(sqlite3_column_bytes(query.stmt, 4)) +
             static_cast<std::size_t>(sqlite3_column_bytes(query.stmt, 5));
    if (bytes > MAX_PLACES_TEXT) {
      throw FormatError(placesPath + ": its bookmarks hold more than " +
                        std::to_string(MAX_PLACES_TEXT >> 20) +
                        " MB of titles and addresses, far beyond any profile's; nothing imported");
    }
    Node node;
    node.id = sqlite3_column_int64(query.stmt, 0);
    node.type = sqlite3_column_int(query.stmt, 1);
    node.parent = sqlite3_column_int64(query.stmt, 2);
    node.position = sqlite3_column_int64(query.stmt, 3);
    node.title = columnText(query.stmt, 4);
    node.url = columnText(query.stmt, 5);
    node.guid = columnText(query.stmt, 6);
    // substr has cut such an address, and the cut one would lead elsewhere. A length of 65536 is
    // still whole; 65537 gets the marker.
    if (sqlite3_column_int64(query.stmt, 8) > 65536) node.url = "\x01";
    placeOf[node.id] = sqlite3_column_int64(query.stmt, 7);
    children[node.parent].push_back(node.id);
    nodes[node.id] = std::move(node);
  }
  // Anything but SQLITE_DONE means the rows are incomplete, so the import fails instead of
  // returning a part. SQLITE_INTERRUPT is what the progress handler's stop looks like here.
  if (rc != SQLITE_DONE) {
    throw FormatError("Cannot read " + placesPath + ": " +
                      (rc == SQLITE_INTERRUPT ? std::string("the query ran too long (a view that "
                                                            "recurses?); nothing imported")
                                              : std::string(sqlite3_errmsg(database.db))));
  }
  // Stable, so that bookmarks with equal positions keep the order in which the rows came.
  for (auto& [parent, list] : children) {
    std::stable_sort(list.begin(), list.end(), [&](std::int64_t a, std::int64_t b) {
      return nodes[a].position < nodes[b].position;
    });
  }
  // The tags: the folders in the tags folder, each holding a link to every
  // place it tags.
  std::map<std::int64_t, std::string> tagsOf;
  // Names are kept by place, not by link, because the link inside a tag folder is another row than
  // the filed bookmark and shares only its fk. A place linked from the tags "news" and "work" gets
  // "news,work", and so does each bookmark of that place.
  for (const auto& [id, node] : nodes) {
    if (node.guid != "tags________") continue;
    // Looking up a tag without links adds an empty list to children, which is harmless here: a
    // std::map keeps references to its other elements valid when it grows.
    for (const std::int64_t tag : children[id]) {
      for (const std::int64_t link : children[tag]) {
        std::string& list = tagsOf[placeOf[link]];
        list += (list.empty() ? "" : ",") + nodes[tag].title;
      }
    }
  }
  // From the root (the folder without a parent), depth first in the
  // browser's order; tags are folders of links filed elsewhere already.
  Parsed parsed;
  // Each id is entered once, so rows whose parents form a loop cannot keep the walk going.
  std::set<std::int64_t> seen;
  struct Frame {
    std::int64_t id;
    std::size_t next;
  };
  std::vector<Frame> stack;
  std::vector<std::string> folders;
  // Takes the first root in id order; without one the stack stays empty and the result holds no
  // items.
  for (const auto& [id, node] : nodes) {
    if (node.parent == 0 && node.type == 2 && seen.insert(id).second) {
      stack.push_back({id, 0});
      folders.push_back("");
      break;
    }
  }
  // stack and folders grow and shrink together: folders[i] is the name of the folder at stack[i],
  // with an empty name for the root.
  while (!stack.empty()) {
    Frame& frame = stack.back();
    const std::vector<std::int64_t>& list = children[frame.id];
    if (frame.next >= list.size()) {
      stack.pop_back();
      folders.pop_back();
      continue;
    }
    // next moves on before anything is pushed, since a push may reallocate the stack and leave
    // frame dangling.
    const Node& node = nodes[list[frame.next++]];
    if (!seen.insert(node.id).second) continue;
    const std::string where = "bookmark " + std::to_string(node.id);
    if (node.type == 2) {
      if (node.guid == "tags________") continue;
      // The folder is not entered, so what it holds is passed over with it under this one message.
      if (stack.size() >= MAX_FOLDER_DEPTH) {
        parsed.skipped.push_back(where + ": folders nested too deep");
        continue;
      }
      // A stack of one means the parent is the root, the one level where guids decide the name.
      // This has to be read before the push below.
      folders.push_back(stack.size() == 1 ? firefoxRootTitle(node.guid, node.title) : node.title);
      stack.push_back({node.id, 0});
    } else if (node.type == 1) {
      if (node.url.empty()) {
        parsed.skipped.push_back(where + ": a link without an address");
      } else if (node.url == "\x01") {
        parsed.skipped.push_back(where + ": an address longer than any browser takes");
      } else if (node.url.compare(0, 6, "place:") == 0) {
        parsed.skipped.push_back(where + ": a saved query, not an address");
      } else {
        checkItemCount(parsed);
        const auto tags = tagsOf.find(placeOf[node.id]);
        // A title that is blank after trimming is replaced by the address, so the item still has a
        // name.
        parsed.items.push_back(
            {trimBlanks(node.title).empty() ? node.url : node.title, node.url,
             bookmarkWhat(folderPath(folders), tags == tagsOf.end() ? "" : tags->second, ""),
             where});
      }
    }
  }
  return parsed;
}

}  // namespace formats
