// Steps and a fixture for the disk utilities' tests: picking rows,
// pressing named buttons, answering the library's boxes, and a trash and
// home of the test's own.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <QAbstractButton>
#include <QLineEdit>
#include <QListWidget>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "dlgpack_helpers.h"
#include "platform/names.h"
#include "platform/testing.h"

namespace utility_steps {

namespace names = platform::names;
using dlgpack_test::Folder;
using dlgpack_test::ModalScript;

inline std::optional<std::string> contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void clickNamed(QWidget* w, const char* name) {
  auto* button = w->findChild<QAbstractButton*>(name);
  ASSERT_NE(button, nullptr) << name;
  button->click();
}

inline QStringList listed(QWidget* w) {
  QStringList names;
  auto* list = w->findChild<QListWidget*>(names::UTILITY_LIST);
  for (int i = 0; list && i < list->count(); ++i) names << list->item(i)->text();
  return names;
}

inline void pickFiles(QWidget* w, const QStringList& names) {
  auto* list = w->findChild<QListWidget*>(names::UTILITY_LIST);
  ASSERT_NE(list, nullptr);
  for (const QString& name : names) {
    const auto found = list->findItems(name, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << name.toStdString();
    list->setCurrentItem(found.front(), QItemSelectionModel::Select);
  }
}

inline void setField(QWidget* w, const char* name, const std::string& text) {
  auto* field = w->findChild<QLineEdit*>(name);
  ASSERT_NE(field, nullptr) << name;
  field->setText(QString::fromStdString(text));
}

// A step in the utility dialog named name.
inline ModalScript::Step in(const char* name, std::function<void(QWidget*)> act) {
  return [name, act](QWidget* w) {
    if (w->objectName() != name) return false;
    act(w);
    return true;
  };
}

// A step that answers the library's box, noting its text.
inline ModalScript::Step box(const char* answer, std::vector<std::string>& texts) {
  return [answer, &texts](QWidget* w) {
    if (w->objectName() != names::MESSAGE_BOX) return false;
    texts.push_back(w->property(names::TEXT).toString().toStdString());
    clickNamed(w, answer);
    return true;
  };
}

class UtilitiesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::clearTrace();
    platform::resetSeams();
    // The volumes of these tests answer; a loaded machine may take its time.
    platform::seams().volumeAnswerMs = 120000;
    here = folder.path() + "/";
    // The trash and home of the tests are their own, never the user's.
    for (const char* name : {"HOME", "XDG_DATA_HOME"}) {
      if (const char* previous = ::getenv(name)) kept.emplace_back(name, previous);
    }
    ::setenv("HOME", dataHome.at("home").c_str(), 1);
    ::setenv("XDG_DATA_HOME", dataHome.path().c_str(), 1);
  }
  void TearDown() override {
    platform::resetSeams();
    ::unsetenv("HOME");
    ::unsetenv("XDG_DATA_HOME");
    for (const auto& [name, value] : kept) ::setenv(name.c_str(), value.c_str(), 1);
  }

  void run(std::vector<ModalScript::Step> steps, const std::function<void()>& call) {
    ModalScript script(std::move(steps));
    call();
    EXPECT_TRUE(script.done());
    EXPECT_TRUE(script.unexpected().empty()) << script.unexpected().front();
    EXPECT_FALSE(script.timedOut());
  }

  Folder folder, dataHome;
  std::vector<std::pair<std::string, std::string>> kept;
  std::string here;
  std::vector<std::string> boxes;
};

}  // namespace utility_steps
