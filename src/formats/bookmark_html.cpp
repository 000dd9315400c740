// Bookmark HTML through a real HTML parser: the files browsers write are loose
// HTML (DT and P left open), which the parser's tree rules settle the way a
// browser does. The tree is walked with an explicit stack, never recursion.
#include "formats/bookmark_html.h"

#include <gumbo.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "formats/fields.h"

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

Parsed parseBookmarkHtml(std::string_view html) {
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
  std::ptrdiff_t lastLink = -1;  // the link a following DD describes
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
        parsed.items.push_back({trimmedText(child, false), address, folderPath(folders), where});
        lastLink = static_cast<std::ptrdiff_t>(parsed.items.size()) - 1;
        continue;
      }
      lastLink = -1;
      continue;
    }
    if (e.tag == GUMBO_TAG_DD) {
      std::string text = trimmedText(child, true);
      if (lastLink >= 0 && !text.empty())
        parsed.items[static_cast<std::size_t>(lastLink)].what = text;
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
  std::string out =
      "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n"
      "<!-- This is an automatically generated file.\n"
      "     It will be read and overwritten.\n"
      "     DO NOT EDIT! -->\n"
      "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=UTF-8\">\n"
      "<TITLE>Bookmarks</TITLE>\n"
      "<H1>Bookmarks</H1>\n"
      "<DL><p>\n";
  for (const IndexEntry& entry : entries) {
    if (isDeleted(entry)) continue;
    out += "    <DT><A HREF=\"" + escapeHtml(outsideText(entryAddress(entry))) + "\">" +
           escapeHtml(outsideText(entryName(entry))) + "</A>\n";
    const std::string what = outsideText(entryWhat(entry));
    if (!what.empty()) out += "    <DD>" + escapeHtml(what) + "\n";
  }
  out += "</DL><p>\n";
  return out;
}

}  // namespace formats
