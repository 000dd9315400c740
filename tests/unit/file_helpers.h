// What the core's file tests share: a fresh folder per test, reading and
// putting whole files, and the error an operation gives back.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>

#include "core/file_io.h"
#include "core/result.h"

namespace unit {

namespace fs = std::filesystem;

// The file's bytes; nothing when it cannot be read.
inline std::optional<std::string> contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void put(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::set<std::string> namesIn(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

// An operation's error as the error box would show it.
struct Failure {
  ErrorKind kind;
  int number;               // the box's error number
  std::string description;  // the box's text after the number
};

// The error of the result op gives back, or nothing when it succeeds.
template <class Op>
std::optional<Failure> failureOf(const Op& op) {
  const auto result = op();
  if (result.ok()) return std::nullopt;
  return Failure{result.error().kind, errorNumber(result.error().kind), errorText(result.error())};
}

// A test with a fresh temporary folder of its own, removed after it; no
// planted file fault reaches it from another test or leaves it. The folder
// sits one level inside the one removed, so a name with "../" that a broken
// refusal lets through still lands inside it.
class InTemporaryFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    resetFileFaults();
    std::string pattern = (fs::temp_directory_path() / "linkdex_unit_XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    dir_ = root_ / "work";
    ASSERT_TRUE(fs::create_directory(dir_));
  }
  void TearDown() override {
    resetFileFaults();
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }
  std::string path(const char* name) const { return (dir_ / name).string(); }

  fs::path root_;
  fs::path dir_;
};

}  // namespace unit
