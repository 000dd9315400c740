// What the six disk utilities share: a grey dialog naming the folder it
// works in, the list of a folder's plain files, and the library's own boxes.
#pragma once

#include <QDialog>
#include <QListWidget>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QVBoxLayout>
#include <functional>
#include <string>
#include <string_view>

#include "platform/qt_text.h"
#include "platform/types.h"

namespace dlgpack {

using platform::qs;
using platform::u8;

// The working folder given, cleaned and ending in "/"; the current folder
// when it is empty or no folder.
QString givenFolder(std::string_view folder);

// A utility's dialog: titled, in the old look, with a line naming its
// folder, the controls a utility adds to body(), and OK and Cancel. OK runs
// onAccept, which returns true when the dialog is done and false when it
// stays up (the user is to put something right).
class UtilityDialog : public QDialog {
 public:
  UtilityDialog(const char* objectName, const QString& title, const QString& folder);
  QVBoxLayout* body() const { return body_; }
  void onAccept(std::function<bool()> accept) { accept_ = std::move(accept); }
  // Shows it below clientTop, centred on the main window, until it is done.
  bool run(std::int32_t windowWidth, std::int32_t clientTop);
  void accept() override;

 private:
  QVBoxLayout* body_;
  QPushButton* ok_;
  std::function<bool()> accept_;
};

// The plain files of folder (regular files, not links), by name; several
// may be picked when several is true.
QListWidget* plainFileList(const QString& folder, bool several);
QStringList pickedNames(const QListWidget* list);

// The library's message box, captioned with the utility's title; returns
// the answer (IDOK, IDYES, ...).
int utilityBox(const QString& title, const QString& text, UINT style);

// Names for a text: up to a handful, then how many more.
QString namesText(const QStringList& names);

}  // namespace dlgpack
