// vCard content lines, unfolded, split and decoded by hand.
#include "formats/vcard.h"

#include <unicode/unistr.h>

#include <algorithm>
#include <map>

#include "core/ansi.h"
#include "core/match.h"
#include "formats/fields.h"
#include "formats/text_parts.h"

namespace formats {

namespace {

// Carriage returns are dropped and a line feed becomes the two characters \n, so a CR LF in the
// text is written as one escaped break. For example, "a,b" CR LF "c" comes out as a\,b\nc.
void appendEscaped(std::string& out, std::string_view text) {
  for (char c : text) {
    if (c == '\\' || c == ',' || c == ';') out += '\\';
    if (c == '\n') {
      out += "\\n";
      continue;
    }
    if (c == '\r') continue;
    out += c;
  }
}

// Folds a content line at 75 bytes, never inside a UTF-8 sequence.
void appendFolded(std::string& out, const std::string& line) {
  std::size_t at = 0;
  // The first piece may hold 75 bytes and later ones 74, because the blank that opens a
  // continuation line counts too. A line of 160 ASCII bytes is cut into 75, 74 and 11, and one of
  // exactly 75 is not folded.
  std::size_t room = 75;
  while (line.size() - at > room) {
    std::size_t cut = at + room;
    while (cut > at && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;
    out.append(line, at, cut - at);
    out += "\r\n ";
    at = cut;
    room = 74;
  }
  out.append(line, at);
  out += "\r\n";
}

// Undoes the escapes: \n and \N become a line feed, and a backslash before another character
// yields that character. A lone backslash at the very end has nothing to escape and is kept.
std::string vcardValue(std::string_view value) {
  std::string out;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] == '\\' && i + 1 < value.size()) {
      const char n = value[++i];
      out += n == 'n' || n == 'N' ? '\n' : n;
    } else {
      out += value[i];
    }
  }
  return out;
}

// N's parts, given then additional then family names, as one name.
std::string nameFromN(std::string_view value) {
  std::vector<std::string> parts(1);
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] == '\\' && i + 1 < value.size()) {
      // The escape pair is copied untouched so that an escaped semicolon does not split a part.
      // vcardValue decodes it below, once the parts are separated.
      parts.back() += value.substr(i, 2);
      ++i;
    } else if (value[i] == ';') {
      parts.emplace_back();
    } else {
      parts.back() += value[i];
    }
  }
  // At least five parts must exist because the loop below indexes 0 to 4. Parts after the fifth
  // are never read.
  parts.resize(std::max<std::size_t>(parts.size(), 5));
  std::string name;
  // N stores family, given, additional, prefix and suffix in that order, and the name is read as
  // prefix, given, additional, family, suffix. "Doe;Ann;M;Dr;" therefore gives "Dr Ann M Doe", the
  // empty suffix adding no blank.
  for (std::size_t i : {3, 1, 2, 0, 4}) {
    const std::string part = trimBlanks(vcardValue(parts[i]));
    if (part.empty()) continue;
    if (!name.empty()) name += ' ';
    name += part;
  }
  return name;
}

// A content line split: its property name (folded, without group), its
// parameters (names folded; a bare 2.1 parameter is its own value) and value.
struct ContentLine {
  std::string name;
  std::vector<std::pair<std::string, std::string>> parameters;
  std::string value;
  bool complete = false;  // it has the ':' that ends the name and parameters
};

// The position of the first ':' outside double quotes, or npos.
std::size_t valueColon(std::string_view text) {
  bool quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '"') quoted = !quoted;
    if (text[i] == ':' && !quoted) return i;
  }
  return std::string_view::npos;
}

// Without a colon outside quotes the result stays incomplete, and parseVcard ignores such a line.
// The value is kept raw, since decoding it depends on the parameters found here.
ContentLine split(std::string_view text) {
  ContentLine line;
  const std::size_t colon = valueColon(text);
  if (colon == std::string_view::npos) return line;
  line.complete = true;
  line.value = std::string(text.substr(colon + 1));
  const std::string_view head = text.substr(0, colon);
  std::vector<std::string> pieces(1);
  bool quoted = false;
  for (const char c : head) {
    if (c == '"') {
      // Quote marks only switch the state and are not copied, so a quoted semicolon stays inside
      // its parameter and the value arrives unquoted.
      quoted = !quoted;
      continue;
    }
    if (c == ';' && !quoted) {
      pieces.emplace_back();
    } else {
      pieces.back() += c;
    }
  }
  line.name = foldText(trimBlanks(pieces[0]));
  // Drops a group prefix up to the last dot, so "item1.email" is handled as "email".
  if (const std::size_t dot = line.name.rfind('.'); dot != std::string::npos)
    line.name.erase(0, dot + 1);
  for (std::size_t i = 1; i < pieces.size(); ++i) {
    const std::size_t eq = pieces[i].find('=');
    if (eq == std::string::npos) {
      // A bare parameter such as QUOTED-PRINTABLE is stored under its folded name, which is how
      // isQuotedPrintable and isBase64 recognise the short form by key.
      line.parameters.emplace_back(foldText(trimBlanks(pieces[i])), trimBlanks(pieces[i]));
    } else {
      line.parameters.emplace_back(foldText(trimBlanks(pieces[i].substr(0, eq))),
                                   trimBlanks(pieces[i].substr(eq + 1)));
    }
  }
  return line;
}

// The first parameter of that name wins. The name must be given in folded form, and a missing
// parameter cannot be told from an empty one.
std::string parameter(const ContentLine& line, std::string_view name) {
  for (const auto& [key, value] : line.parameters) {
    if (key == name) return value;
  }
  return {};
}

bool isQuotedPrintable(const ContentLine& line) {
  for (const auto& [key, value] : line.parameters) {
    if ((key == "encoding" && foldText(value) == "quoted-printable") || key == "quoted-printable")
      return true;
  }
  return false;
}

bool isBase64(const ContentLine& line) {
  const std::string e = foldText(parameter(line, "encoding"));
  return e == "base64" || e == "b" ||
         std::any_of(line.parameters.begin(), line.parameters.end(),
                     [](const auto& p) { return p.first == "base64"; });
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Works on bytes, not characters: "=C3=A9" becomes the two bytes C3 A9, which inCharset interprets
// afterwards. An equals sign not followed by two hex digits is copied as it stands, unless it is
// the last character.
std::string quotedPrintable(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '=' && i + 2 < text.size() + 0 && hexValue(text[i + 1]) >= 0 &&
        hexValue(text[i + 2]) >= 0) {
      out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
      i += 2;
    } else if (text[i] == '=' && i + 1 == text.size()) {
      // a soft line break left at the end
    } else {
      out += text[i];
    }
  }
  return out;
}

std::string base64(std::string_view text) {
  static const std::string alphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  unsigned bits = 0;
  int count = 0;
  for (const char c : text) {
    const std::size_t v = alphabet.find(c);
    // Padding, blanks and other characters outside the alphabet are skipped, so folded or padded
    // data needs no cleaning first.
    if (v == std::string::npos) continue;
    bits = (bits << 6) | static_cast<unsigned>(v);
    count += 6;
    // Each character adds six bits, and a byte is taken from the top as soon as eight are waiting.
    // For "TW" the values 19 and 22 make twelve bits, giving 77 ("M") with four bits left over.
    // Leftover bits at the end of the input are dropped.
    if (count >= 8) {
      count -= 8;
      out += static_cast<char>((bits >> count) & 0xFF);
    }
  }
  return out;
}

bool isUtf8(std::string_view bytes) {
  while (!bytes.empty()) {
    const Utf8Step step = decodeUtf8Step(bytes);
    if (!step.valid) return false;
    bytes.remove_prefix(step.length);
  }
  return true;
}

// The value's bytes in UTF-8, read in the charset named (or guessed).
std::string inCharset(const std::string& bytes, const std::string& charset) {
  const std::string c = foldText(charset);
  // With no charset, or with UTF-8 claimed, the bytes are checked before they are believed. Bytes
  // that are not valid UTF-8 go through the ANSI conversion instead.
  if (c.empty() || c == "utf-8" || c == "utf8") return isUtf8(bytes) ? bytes : ansiToUtf8(bytes);
  if (c == "windows-1252" || c == "cp1252" || c == "us-ascii" || c == "ascii")
    return ansiToUtf8(bytes);
  if (c == "iso-8859-1" || c == "latin1" || c == "iso8859-1") {
    std::u32string text;
    // In Latin-1 each byte is its own code point, so E9 becomes U+00E9. The cast to unsigned char
    // keeps bytes above 7F from turning into huge values where char is signed.
    for (const char b : bytes) text += static_cast<char32_t>(static_cast<unsigned char>(b));
    return encodeUtf8(text);
  }
  const icu::UnicodeString text(bytes.data(), static_cast<int32_t>(bytes.size()), charset.c_str());
  // ICU marks the string bogus when it cannot open a converter of that name, so an unknown charset
  // is treated as if none had been named.
  if (text.isBogus()) return isUtf8(bytes) ? bytes : ansiToUtf8(bytes);
  std::string out;
  text.toUTF8String(out);
  return out;
}

// The value as text: decoded, in UTF-8, escapes still in it.
std::string valueText(const ContentLine& line) {
  // The transfer encoding is undone before the charset is applied, because the charset describes
  // the decoded bytes. Quoted-printable takes precedence if a line claims both.
  std::string bytes = line.value;
  if (isQuotedPrintable(line)) {
    bytes = quotedPrintable(bytes);
  } else if (isBase64(line)) {
    bytes = base64(bytes);
  }
  return inCharset(bytes, parameter(line, "charset"));
}

}  // namespace

// The loop at the end joins physical lines into content lines and passes each to handle, which
// keeps the state of the open card. Items are made only when END:VCARD arrives, so the order of
// properties within a card does not matter.
Parsed parseVcard(std::string_view vcard) {
  Parsed parsed;
  parsed.addresses = true;
  bool inCard = false;
  std::size_t cardLine = 0;
  std::string fn, n, note;
  std::vector<std::string> emails;
  std::vector<std::string> otherOrder;
  std::map<std::string, int> others;
  auto handle = [&](const std::string& text, std::size_t number) {
    const ContentLine line = split(text);
    if (!line.complete) return;
    const std::string& name = line.name;
    if (name == "begin" && foldText(trimBlanks(line.value)) == "vcard") {
      // A BEGIN inside an open card abandons that card: its collected addresses are cleared below,
      // and it is reported under the line where it began.
      if (inCard)
        parsed.skipped.push_back("line " + std::to_string(cardLine) + ": a card that never ends");
      inCard = true;
      cardLine = number;
      fn.clear();
      n.clear();
      note.clear();
      emails.clear();
    } else if (!inCard) {
      return;
    } else if (name == "end" && foldText(trimBlanks(line.value)) == "vcard") {
      inCard = false;
      const std::string where = "line " + std::to_string(cardLine);
      if (emails.empty()) {
        parsed.skipped.push_back(where + ": a card without an e-mail address");
        return;
      }
      // An FN of blanks only counts as missing. fn and n still hold their escapes here, which
      // nameFromN needs to tell separators from escaped semicolons.
      const std::string cardName = !trimBlanks(fn).empty() ? vcardValue(fn) : nameFromN(n);
      for (const std::string& email : emails) {
        checkItemCount(parsed);
        parsed.items.push_back({cardName, vcardValue(email), vcardValue(note), where});
      }
    } else if (name == "fn" && fn.empty()) {
      fn = valueText(line);
    } else if (name == "n" && n.empty()) {
      n = valueText(line);
    } else if (name == "note" && note.empty()) {
      note = valueText(line);
    } else if (name == "email") {
      const std::string value = valueText(line);
      if (!trimBlanks(value).empty()) emails.push_back(value);
    } else if (name != "version") {
      // Every other property, and a second FN, N or NOTE, is counted.
      std::string shown = name;
      for (char& c : shown) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      // The map counts by name, while otherOrder remembers the order of first appearance for the
      // message built at the end.
      if (others[shown]++ == 0) otherOrder.push_back(shown);
    }
  };
  // Content lines unfolded as they are read, each with the line it starts
  // on: a line that starts with a blank continues the one before, and so
  // does the line after a quoted-printable value that ends in '='. Lines end
  // in CR, LF or CR LF.
  std::string current;
  // Zero means that no content line is pending, since real line numbers start at 1. It keeps a
  // blank or soft break at the very start from joining to nothing.
  std::size_t currentLine = 0;
  bool softBreak = false;
  std::size_t at = 0, number = 0;
  while (at < vcard.size()) {
    std::size_t end = vcard.find_first_of("\r\n", at);
    if (end == std::string_view::npos) end = vcard.size();
    const std::string_view line = vcard.substr(at, end - at);
    ++number;
    at = end + 1;
    if (end < vcard.size() && vcard[end] == '\r' && at < vcard.size() && vcard[at] == '\n') ++at;
    // Tested before the folding rule, because a line after a soft break is appended whole and a
    // leading blank belongs to its text. In an ordinary fold that one blank is only a marker and
    // is removed.
    if (softBreak && currentLine > 0) {
      current.pop_back();  // the '='
      current.append(line);
    } else if (!line.empty() && (line[0] == ' ' || line[0] == '\t') && currentLine > 0) {
      current.append(line.substr(1));
    } else {
      if (currentLine > 0) handle(current, currentLine);
      current.assign(line);
      currentLine = number;
    }
    // The joined line is split again after every physical line, as the encoding parameter may
    // itself come from a continuation. A trailing equals sign in other values, such as base64
    // padding, does not join the next line.
    softBreak = !current.empty() && current.back() == '=' && isQuotedPrintable(split(current));
  }
  // A content line is handled only once the next one starts, so the last one is still pending
  // here. It is often the END:VCARD that completes the last card.
  if (currentLine > 0) handle(current, currentLine);
  if (inCard)
    parsed.skipped.push_back("line " + std::to_string(cardLine) + ": a card that never ends");
  if (!otherOrder.empty()) {
    std::string counted;
    // Produces text such as "TEL 3, ORG 1 not carried".
    for (const std::string& p : otherOrder) {
      counted += (counted.empty() ? "" : ", ") + p + " " + std::to_string(others[p]);
    }
    parsed.leftOut.push_back(counted + " not carried");
  }
  return parsed;
}

std::string vcardText(const std::vector<IndexEntry>& entries) {
  return vcardOf(liveItems(entries));
}

std::string vcardOf(const std::vector<Imported>& items) {
  std::string out;
  for (const Imported& item : items) {
    out += "BEGIN:VCARD\r\nVERSION:4.0\r\n";
    std::string line = "FN:";
    // Escaping comes before folding because the added backslashes count towards the 75 bytes.
    appendEscaped(line, item.name);
    appendFolded(out, line);
    line = "EMAIL:";
    appendEscaped(line, item.address);
    appendFolded(out, line);
    if (!item.what.empty()) {
      line = "NOTE:";
      appendEscaped(line, item.what);
      appendFolded(out, line);
    }
    out += "END:VCARD\r\n";
  }
  return out;
}

}  // namespace formats
