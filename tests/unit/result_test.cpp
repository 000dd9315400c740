// The core's one error channel: what a result holds, and the number and text
// the error box shows for each kind of error.
#include "core/result.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

// Checks the type that carries either a value or an Error out of the core, and how an Error
// becomes what the user sees. The kind alone gives the number, while the text joins the caller's
// message with the system's reason for the saved errno. errorFromErrno builds such an Error from
// the current errno.
TEST(Result, HoldsEitherTheValueOrTheError) {
  Result<std::string> value = std::string("web.idx");
  ASSERT_TRUE(value.ok());
  EXPECT_EQ(value.value(), "web.idx");
  // Comes last because the string may be moved out of the Result here.
  EXPECT_EQ(std::move(value).value(), "web.idx");

  const Result<int> failed = Error{ErrorKind::CannotRead, EIO, "Cannot read web.idx"};
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().kind, ErrorKind::CannotRead);
  EXPECT_EQ(failed.error().systemError, EIO);

  EXPECT_TRUE(done().ok());
}

// The numbers are the ones the error box has always shown.
TEST(Result, EachKindHasTheErrorBoxNumber) {
  // Five file operations have numbers of their own, -2 to -6, and NoMemory has the positive 8; the
  // other eight kinds share -1, so the number alone does not tell them apart.
  const struct {
    ErrorKind kind;
    int number;
  } cases[] = {
      {ErrorKind::CannotOpen, -2},   {ErrorKind::CannotRead, -3},   {ErrorKind::CannotWrite, -4},
      {ErrorKind::CannotRename, -5}, {ErrorKind::CannotDelete, -6}, {ErrorKind::NoMemory, 8},
      {ErrorKind::NotPlainFile, -1}, {ErrorKind::BadName, -1},      {ErrorKind::Exists, -1},
      {ErrorKind::Refused, -1},      {ErrorKind::TooLarge, -1},     {ErrorKind::Malformed, -1},
      {ErrorKind::Busy, -1},         {ErrorKind::TimedOut, -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(errorNumber(c.kind), c.number) << static_cast<int>(c.kind);
  }
}

TEST(Result, TheTextSaysWhatFailedThenTheSystemsReason) {
  // A system error of 0 means there is no reason to add, so the second text ends without a colon.
  EXPECT_EQ(errorText(Error{ErrorKind::CannotWrite, ENOSPC, "Cannot write /d/web.idx"}),
            "Cannot write /d/web.idx: No space left on device");
  EXPECT_EQ(errorText(Error{ErrorKind::CannotOpen, 0, "Cannot open (not a regular file) /d/f"}),
            "Cannot open (not a regular file) /d/f");
  // Set directly before the call, since another library call in between could change errno.
  errno = EACCES;
  const Error e = errorFromErrno(ErrorKind::Refused, "Cannot make sub");
  EXPECT_EQ(e.systemError, EACCES);
  EXPECT_EQ(errorText(e), "Cannot make sub: Permission denied");
}
