/*
 * Uses ICU to turn text into plain Latin letters and an address into the ASCII form a browser
 * sends. The two public functions are independent: latinText transliterates all it is given, while
 * browserAddress splits the address and treats the host by IDNA and the rest by percent-encoding.
 */
#include "formats/latin_text.h"

#include <unicode/translit.h>
#include <unicode/uidna.h>
#include <unicode/unistr.h>

#include <memory>

namespace formats {

namespace {

// Created on the first call and kept. A failure is kept as well, as null, and is not tried again.
const icu::Transliterator* latinTransliterator() {
  static const std::unique_ptr<icu::Transliterator> t = [] {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Transliterator> made(
        icu::Transliterator::createInstance("Any-Latin; Latin-ASCII", UTRANS_FORWARD, status));
    return U_SUCCESS(status) ? std::move(made) : nullptr;
  }();
  return t.get();
}

void appendPercent(std::string& out, unsigned char b) {
  static const char* hex = "0123456789ABCDEF";
  out += '%';
  out += hex[b >> 4];
  out += hex[b & 15];
}

// Encodes only bytes beyond ASCII: é, the bytes C3 A9, becomes %C3%A9. A % already there is left
// alone, so an encoded address is not encoded twice.
std::string percentEncoded(std::string_view text) {
  std::string out;
  for (const char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if (b >= 0x80) {
      appendPercent(out, b);
    } else {
      out += c;
    }
  }
  return out;
}

bool isAscii(std::string_view text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

// An ASCII host is returned as it stands, without any check.
std::optional<std::string> idnaHost(std::string_view host) {
  if (isAscii(host)) return std::string(host);
  UErrorCode status = U_ZERO_ERROR;
  UIDNA* idna = uidna_openUTS46(UIDNA_NONTRANSITIONAL_TO_ASCII | UIDNA_CHECK_BIDI, &status);
  if (U_FAILURE(status)) return std::nullopt;
  char buffer[512];
  UIDNAInfo info = UIDNA_INFO_INITIALIZER;
  const int32_t length = uidna_nameToASCII_UTF8(
      idna, host.data(), static_cast<int32_t>(host.size()), buffer, sizeof buffer, &info, &status);
  // Closed before the results are judged, so no return below leaks it.
  uidna_close(idna);
  // ICU reports a failed call in status but a bad name in info.errors, so both are checked.
  if (U_FAILURE(status) || info.errors != 0 || length <= 0 ||
      length >= static_cast<int32_t>(sizeof buffer)) {
    return std::nullopt;
  }
  return std::string(buffer, static_cast<std::size_t>(length));
}

}  // namespace

// Without a transliterator the text comes back unchanged.
std::string latinText(std::string_view utf8) {
  const icu::Transliterator* t = latinTransliterator();
  if (t == nullptr) return std::string(utf8);
  icu::UnicodeString text = icu::UnicodeString::fromUTF8(
      icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
  t->transliterate(text);
  std::string out;
  text.toUTF8String(out);
  return out;
}

std::optional<std::string> browserAddress(std::string_view utf8) {
  // scheme://userinfo@host:port/path?query#fragment; only the host is IDNA.
  const std::size_t slashes = utf8.find("://");
  if (slashes == std::string_view::npos) return percentEncoded(utf8);
  const std::size_t hostStart = slashes + 3;
  std::size_t hostEnd = utf8.find_first_of("/?#", hostStart);
  if (hostEnd == std::string_view::npos) hostEnd = utf8.size();
  std::string_view authority = utf8.substr(hostStart, hostEnd - hostStart);
  std::string out(utf8.substr(0, hostStart));
  // The last @ ends the user part, so one inside a password does not cut the host short.
  if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) {
    out += percentEncoded(authority.substr(0, at + 1));
    authority.remove_prefix(at + 1);
  }
  std::string_view port;
  // A bracketed IPv6 host has colons of its own, so [::1]:80 is not split but passes whole, as
  // ASCII, through idnaHost. A port that is split off keeps its colon.
  if (const std::size_t colon = authority.rfind(':');
      colon != std::string_view::npos && authority.find(']') == std::string_view::npos) {
    port = authority.substr(colon);
    authority = authority.substr(0, colon);
  }
  const std::optional<std::string> host = idnaHost(authority);
  if (!host) return std::nullopt;
  out += *host;
  out += percentEncoded(port);
  out += percentEncoded(utf8.substr(hostEnd));
  return out;
}

}  // namespace formats
