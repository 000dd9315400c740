// Names shown to the user: bytes that are UTF-8 as they are, any others read
// as Windows-1252.
#include "core/shown_names.h"

#include <gtest/gtest.h>

namespace {

TEST(ShownNames, ReadableNameKeepsUtf8AndReadsOtherBytesAsWindows1252) {
  const std::pair<std::string, std::string> cases[] = {
      {"/media/usb", "/media/usb"},
      {"/media/caf\xc3\xa9", "/media/caf\xc3\xa9"},
      {"/media/caf\xe9", "/media/caf\xc3\xa9"},
      {"/m/\x80\x9f", "/m/\xe2\x82\xac\xc5\xb8"},
      {"/m/\xc3", "/m/\xc3\x83"},  // a cut sequence is no UTF-8
      {"", ""},
  };
  for (const auto& [bytes, shown] : cases) EXPECT_EQ(readableName(bytes), shown) << bytes;
}

}  // namespace
