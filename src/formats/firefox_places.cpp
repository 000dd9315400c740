#include "formats/firefox_places.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <set>

#include "core/paths.h"
#include "formats/bookmark_html.h"
#include "formats/profile_folders.h"

namespace formats {

namespace {

struct Node {
  std::int64_t id = 0, parent = 0, position = 0;
  int type = 0;  // 1 link, 2 folder, others passed over
  std::string title, url, guid;
};

struct Database {
  sqlite3* db = nullptr;
  ~Database() { sqlite3_close(db); }
};

struct Statement {
  sqlite3_stmt* stmt = nullptr;
  ~Statement() { sqlite3_finalize(stmt); }
};

std::string columnText(sqlite3_stmt* stmt, int column) {
  const auto* text = sqlite3_column_text(stmt, column);
  return text != nullptr ? std::string(reinterpret_cast<const char*>(text),
                                       static_cast<std::size_t>(sqlite3_column_bytes(stmt, column)))
                         : std::string();
}

// The names the browser shows for its own top folders; the menu's links stand
// at the top, as in the browser's own bookmark HTML.
std::string rootTitle(const Node& node) {
  if (node.guid == "menu________") return "";
  if (node.guid == "toolbar_____") return "Bookmarks Toolbar";
  if (node.guid == "unfiled_____") return "Other Bookmarks";
  if (node.guid == "mobile______") return "Mobile Bookmarks";
  return node.title;
}

}  // namespace

std::string immutableUri(const std::string& path) {
  std::string uri = "file:";
  static const char* hex = "0123456789ABCDEF";
  for (const char c : path) {
    const auto b = static_cast<unsigned char>(c);
    if (std::isalnum(b) || b == '/' || b == '-' || b == '_' || b == '.' || b == '~') {
      uri += c;
    } else {
      uri += '%';
      uri += hex[b >> 4];
      uri += hex[b & 15];
    }
  }
  return uri + "?mode=ro&immutable=1";
}

Parsed readFirefoxPlaces(const std::string& placesPath) {
  struct stat info {};
  if (::stat(placesPath.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
    throw FormatError("Cannot open " + placesPath + ": no such database");
  }
  Database database;
  if (sqlite3_open_v2(immutableUri(placesPath).c_str(), &database.db,
                      SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) != SQLITE_OK) {
    throw FormatError("Cannot open " + placesPath + ": " +
                      (database.db ? sqlite3_errmsg(database.db) : "out of memory"));
  }
  Statement query;
  const char* sql =
      "SELECT b.id, b.type, b.parent, b.position, b.title, p.url, b.guid "
      "FROM moz_bookmarks b LEFT JOIN moz_places p ON p.id = b.fk";
  if (sqlite3_prepare_v2(database.db, sql, -1, &query.stmt, nullptr) != SQLITE_OK) {
    throw FormatError(placesPath +
                      " holds no bookmarks a browser wrote: " + sqlite3_errmsg(database.db));
  }
  std::map<std::int64_t, Node> nodes;
  std::map<std::int64_t, std::vector<std::int64_t>> children;
  int rc;
  while ((rc = sqlite3_step(query.stmt)) == SQLITE_ROW) {
    Node node;
    node.id = sqlite3_column_int64(query.stmt, 0);
    node.type = sqlite3_column_int(query.stmt, 1);
    node.parent = sqlite3_column_int64(query.stmt, 2);
    node.position = sqlite3_column_int64(query.stmt, 3);
    node.title = columnText(query.stmt, 4);
    node.url = columnText(query.stmt, 5);
    node.guid = columnText(query.stmt, 6);
    children[node.parent].push_back(node.id);
    nodes[node.id] = std::move(node);
  }
  if (rc != SQLITE_DONE) {
    throw FormatError("Cannot read " + placesPath + ": " + sqlite3_errmsg(database.db));
  }
  for (auto& [parent, list] : children) {
    std::stable_sort(list.begin(), list.end(), [&](std::int64_t a, std::int64_t b) {
      return nodes[a].position < nodes[b].position;
    });
  }
  // From the root (the folder without a parent), depth first in the
  // browser's order; tags are folders of links filed elsewhere already.
  Parsed parsed;
  std::set<std::int64_t> seen;
  struct Frame {
    std::int64_t id;
    std::size_t next;
  };
  std::vector<Frame> stack;
  std::vector<std::string> folders;
  for (const auto& [id, node] : nodes) {
    if (node.parent == 0 && node.type == 2 && seen.insert(id).second) {
      stack.push_back({id, 0});
      folders.push_back("");
      break;
    }
  }
  while (!stack.empty()) {
    Frame& frame = stack.back();
    const std::vector<std::int64_t>& list = children[frame.id];
    if (frame.next >= list.size()) {
      stack.pop_back();
      folders.pop_back();
      continue;
    }
    const Node& node = nodes[list[frame.next++]];
    if (!seen.insert(node.id).second) continue;
    const std::string where = "bookmark " + std::to_string(node.id);
    if (node.type == 2) {
      if (node.guid == "tags________") continue;
      if (stack.size() >= MAX_FOLDER_DEPTH) {
        parsed.skipped.push_back(where + ": folders nested too deep");
        continue;
      }
      folders.push_back(stack.size() == 1 ? rootTitle(node) : node.title);
      stack.push_back({node.id, 0});
    } else if (node.type == 1) {
      if (node.url.empty()) {
        parsed.skipped.push_back(where + ": a link without an address");
      } else if (node.url.compare(0, 6, "place:") == 0) {
        parsed.skipped.push_back(where + ": a saved query, not an address");
      } else {
        parsed.items.push_back({node.title, node.url, folderPath(folders), where});
      }
    }
  }
  return parsed;
}

std::string defaultFirefoxProfile() {
  const std::string base = homeFolder() + "/.mozilla/firefox";
  std::ifstream ini(base + "/profiles.ini");
  if (!ini) throw FormatError("no " + base + "/profiles.ini; give --profile");
  std::string line, section, installDefault, markedDefault, first;
  std::string path;
  bool relative = true, isDefault = false;
  auto endProfile = [&] {
    if (section.rfind("Profile", 0) == 0 && !path.empty()) {
      const std::string full = relative ? base + "/" + path : path;
      if (first.empty()) first = full;
      if (isDefault && markedDefault.empty()) markedDefault = full;
    }
    path.clear();
    relative = true;
    isDefault = false;
  };
  while (std::getline(ini, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
      endProfile();
      section = line.substr(1, line.size() - 2);
      continue;
    }
    const std::size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
    if (section.rfind("Install", 0) == 0 && key == "Default") {
      if (installDefault.empty() && !value.empty()) {
        installDefault = value.front() == '/' ? value : base + "/" + value;
      }
    } else if (key == "Path") {
      path = value;
    } else if (key == "IsRelative") {
      relative = value != "0";
    } else if (key == "Default") {
      isDefault = value == "1";
    }
  }
  endProfile();
  for (const std::string& p : {installDefault, markedDefault, first}) {
    if (!p.empty() && isFolder(p)) return p;
  }
  throw FormatError("no profile in " + base + "/profiles.ini; give --profile");
}

}  // namespace formats
