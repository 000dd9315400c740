// Bookmark HTML through a real HTML parser: the files browsers write are loose
// HTML (DT and P left open), which the parser's tree rules settle the way a
// browser does. The tree is walked with an explicit stack, never recursion.
#include "formats/bookmark_html.h"

#include <gumbo.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <memory>
#include <set>

#include "formats/fields.h"
#include "formats/text_parts.h"

namespace formats {

namespace {

void appendText(const GumboNode* node, std::string& out, bool directOnly) {
  std::vector<const GumboNode*> stack{node};
  while (!stack.empty()) {
    const GumboNode* n = stack.back();
    stack.pop_back();
    if (n->type == GUMBO_NODE_TEXT || n->type == GUMBO_NODE_WHITESPACE ||
        n->type == GUMBO_NODE_CDATA) {
      out += n->v.text.text;
    } else if ((n->type == GUMBO_NODE_ELEMENT || n->type == GUMBO_NODE_TEMPLATE) &&
               (!directOnly || n == node)) {
      const GumboVector& children = n->v.element.children;
      for (unsigned i = children.length; i > 0; --i) {
        stack.push_back(static_cast<const GumboNode*>(children.data[i - 1]));
      }
    }
  }
}

std::string trimmedText(const GumboNode* node, bool directOnly) {
  std::string text;
  appendText(node, text, directOnly);
  const std::size_t first = text.find_first_not_of(" \t\r\n\f");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r\n\f") - first + 1);
}

// The parser's tree lives in blocks freed together when the import has read
// it: the parser makes a small allocation for nearly every character of
// markup, and freeing them one by one costs as much as making them.
class Arena {
 public:
  static void* allocate(void* self, std::size_t size) {
    return static_cast<Arena*>(self)->take(size);
  }
  static void release(void*, void*) {}

 private:
  static constexpr std::size_t BLOCK = 1 << 20;
  void* take(std::size_t size) {
    size = (size + 15) & ~std::size_t{15};
    if (size > left_) {
      blocks_.emplace_back(new char[std::max(size, BLOCK)]);
      at_ = blocks_.back().get();
      left_ = std::max(size, BLOCK);
    }
    void* p = at_;
    at_ += size;
    left_ -= size;
    return p;
  }
  std::vector<std::unique_ptr<char[]>> blocks_;
  char* at_ = nullptr;
  std::size_t left_ = 0;
};

std::string escapeHtml(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

}  // namespace

std::string folderPath(const std::vector<std::string>& folders) {
  std::string path;
  for (const std::string& f : folders) {
    if (f.empty()) continue;
    if (!path.empty()) path += " / ";
    path += f;
  }
  return path;
}

std::size_t nestingDepth(std::string_view html) {
  // Elements whose end the parser supplies itself (void ones, those with an
  // optional end tag, a link inside a link) do not nest; every other one is
  // counted open until its end tag, per name.
  static const std::set<std::string, std::less<>> SELF_ENDING = {
      "a",    "area",  "base",     "br",      "col",   "dd",     "dt",       "embed",
      "hr",   "img",   "input",    "li",      "link",  "meta",   "optgroup", "option",
      "p",    "param", "rb",       "rp",      "rt",    "rtc",    "source",   "tbody",
      "td",   "tfoot", "th",       "thead",   "tr",    "track",  "wbr",      "html",
      "head", "body",  "colgroup", "caption", "frame", "keygen", "basefont", "bgsound"};
  std::map<std::string, std::size_t, std::less<>> open;
  std::size_t depth = 0, deepest = 0;
  for (std::size_t at = html.find('<'); at != std::string_view::npos; at = html.find('<', at + 1)) {
    const bool closing = at + 1 < html.size() && html[at + 1] == '/';
    std::size_t end = at + 1 + (closing ? 1 : 0);
    const std::size_t start = end;
    while (end < html.size() && end - start < 16 &&
           std::isalnum(static_cast<unsigned char>(html[end])))
      ++end;
    if (end == start || end - start >= 16) continue;
    std::string name(html.substr(start, end - start));
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (SELF_ENDING.count(name) != 0) continue;
    std::size_t& count = open[name];
    if (closing) {
      if (count > 0) {
        --count;
        --depth;
      }
    } else {
      ++count;
      deepest = std::max(deepest, ++depth);
    }
  }
  return deepest;
}

std::string withoutIcons(std::string_view html) {
  std::string out;
  out.reserve(html.size());
  std::size_t at = 0;
  while (at < html.size()) {
    // ICON="data:..." and ICON_URI="...": the icons of an export, never read.
    std::size_t found = std::string_view::npos;
    for (std::size_t i = html.find_first_of("iI", at); i != std::string_view::npos;
         i = html.find_first_of("iI", i + 1)) {
      if (i > 0 && std::isspace(static_cast<unsigned char>(html[i - 1])) && html.size() - i > 5 &&
          (html.substr(i, 5) == "ICON=" || html.substr(i, 5) == "icon=" ||
           html.substr(i, 9) == "ICON_URI=" || html.substr(i, 9) == "icon_uri=")) {
        found = i;
        break;
      }
    }
    if (found == std::string_view::npos) break;
    const std::size_t eq = html.find('=', found);
    const char quote = eq + 1 < html.size() ? html[eq + 1] : '\0';
    if (quote != '"' && quote != '\'') {
      out.append(html, at, eq + 1 - at);
      at = eq + 1;
      continue;
    }
    const std::size_t close = html.find(quote, eq + 2);
    if (close == std::string_view::npos) break;
    out.append(html, at, found - at);
    at = close + 1;
  }
  out.append(html, at);
  return out;
}

Parsed parseBookmarkHtml(std::string_view source) {
  const std::string lean = withoutIcons(source);
  const std::string_view html = lean;
  if (html.size() > MAX_BOOKMARK_HTML_BYTES) {
    throw FormatError(std::to_string((html.size() + (1u << 20) - 1) >> 20) +
                      " MB of bookmark HTML besides its icons, more than the " +
                      std::to_string(MAX_BOOKMARK_HTML_BYTES >> 20) +
                      " MB it is read with; nothing imported");
  }
  // The tree builder's time grows with the square of the nesting: a file
  // nested deeper than any real export is refused before it is built.
  if (const std::size_t depth = nestingDepth(html); depth > MAX_BOOKMARK_DEPTH) {
    throw FormatError("folders or other elements nested " + std::to_string(depth) +
                      " deep, more than the " + std::to_string(MAX_BOOKMARK_DEPTH) +
                      " a bookmark file is read with; nothing imported");
  }
  Parsed parsed;
  // The parser's errors are never read: bookmark files are loose HTML by design.
  Arena arena;
  GumboOptions options = kGumboDefaultOptions;
  options.max_errors = 0;
  options.allocator = Arena::allocate;
  options.deallocator = Arena::release;
  options.userdata = &arena;
  const GumboOutput* output = gumbo_parse_with_options(&options, html.data(), html.size());
  struct Frame {
    const GumboNode* node;
    unsigned next;
    bool folder;  // a DL: a folder level was pushed for it
  };
  std::vector<Frame> stack{{output->root, 0, false}};
  std::vector<std::string> folders;
  std::string pendingFolder;
  std::ptrdiff_t lastLink = -1;      // the link a following DD describes
  std::string linkFolder, linkTags;  // its folder path and tags
  while (!stack.empty()) {
    Frame& frame = stack.back();
    const GumboVector& children = frame.node->v.element.children;
    if (frame.next >= children.length) {
      if (frame.folder) folders.pop_back();
      stack.pop_back();
      continue;
    }
    const auto* child = static_cast<const GumboNode*>(children.data[frame.next++]);
    if (child->type != GUMBO_NODE_ELEMENT) continue;
    const GumboElement& e = child->v.element;
    const std::string where = "line " + std::to_string(e.start_pos.line);
    if (e.tag == GUMBO_TAG_H3) {
      pendingFolder = trimmedText(child, false);
      lastLink = -1;
      continue;
    }
    if (e.tag == GUMBO_TAG_A) {
      const GumboAttribute* href = gumbo_get_attribute(&e.attributes, "href");
      std::string address = href != nullptr ? href->value : "";
      const std::size_t first = address.find_first_not_of(" \t\r\n\f");
      address = first == std::string::npos
                    ? std::string()
                    : address.substr(first, address.find_last_not_of(" \t\r\n\f") - first + 1);
      if (address.empty()) {
        parsed.skipped.push_back(where + ": a link without an address");
      } else if (address.compare(0, 6, "place:") == 0) {
        parsed.skipped.push_back(where + ": a saved query, not an address");
      } else {
        checkItemCount(parsed);
        const GumboAttribute* tags = gumbo_get_attribute(&e.attributes, "tags");
        std::string name = trimmedText(child, false);
        if (name.empty()) name = address;  // as browsers show an untitled link
        parsed.items.push_back({std::move(name), address,
                                bookmarkWhat(folderPath(folders), tags ? tags->value : "", ""),
                                where});
        linkFolder = folderPath(folders);
        linkTags = tags ? tags->value : "";
        lastLink = static_cast<std::ptrdiff_t>(parsed.items.size()) - 1;
        continue;
      }
      lastLink = -1;
      continue;
    }
    if (e.tag == GUMBO_TAG_DD) {
      std::string text = trimmedText(child, true);
      if (lastLink >= 0 && !text.empty())
        parsed.items[static_cast<std::size_t>(lastLink)].what =
            bookmarkWhat(linkFolder, linkTags, text);
      lastLink = -1;
    }
    if (e.tag == GUMBO_TAG_DT) lastLink = -1;
    const bool folder = e.tag == GUMBO_TAG_DL;
    if (folder) {
      folders.push_back(pendingFolder);
      pendingFolder.clear();
    }
    stack.push_back({child, 0, folder});
  }
  return parsed;
}

std::string bookmarkHtml(const std::vector<IndexEntry>& entries) {
  return bookmarkHtmlOf(liveItems(entries));
}

std::string bookmarkHtmlOf(const std::vector<Imported>& items) {
  std::string out =
      "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n"
      "<!-- This is an automatically generated file.\n"
      "     It will be read and overwritten.\n"
      "     DO NOT EDIT! -->\n"
      "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=UTF-8\">\n"
      "<TITLE>Bookmarks</TITLE>\n"
      "<H1>Bookmarks</H1>\n"
      "<DL><p>\n";
  for (const Imported& item : items) {
    out +=
        "    <DT><A HREF=\"" + escapeHtml(item.address) + "\">" + escapeHtml(item.name) + "</A>\n";
    if (!item.what.empty()) out += "    <DD>" + escapeHtml(item.what) + "\n";
  }
  out += "</DL><p>\n";
  return out;
}

}  // namespace formats
