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
#include <vector>

#include "platform/qt_text.h"
#include "platform/types.h"

namespace dlgpack {

using platform::qs;
using platform::u8;

// Names of files are bytes on this system; Qt holds them as text decoded by
// the locale. A name that survives that round trip is faithful and shown as
// it is; any other is shown as its bytes read as Windows-1252, and marked
// so, as the file selector shows such a folder.
QString fromNative(const std::string& bytes);
std::string toNative(const QString& text);
bool faithful(const std::string& bytes);
// The text to show for a name's bytes, marked where not faithful.
QString shownNative(const std::string& bytes);
// The text that stands for the bytes in a field the user may edit: the
// faithful text, or the Windows-1252 reading unmarked.
QString editableNative(const std::string& bytes);

// The working folder given, as its bytes, cleaned and ending in "/"; the
// current folder when it is empty or no folder.
std::string givenFolder(std::string_view folder);

// A utility's dialog: titled, in the old look, with a line naming its
// folder, the controls a utility adds to body(), and OK and Cancel. OK runs
// onAccept, which returns true when the dialog is done and false when it
// stays up (the user is to put something right).
class UtilityDialog : public QDialog {
 public:
  // folder: the line naming the folder it works in, as shown.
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

// The plain files of the folder of those bytes (regular files, not links),
// by name, each row shown as shownNative and holding the name's bytes;
// several may be picked when several is true.
QListWidget* plainFileList(const std::string& folder, bool several);
// The bytes of a row's name, and of the picked rows' names.
std::string nameOf(const QListWidgetItem* row);
std::vector<std::string> pickedNames(const QListWidget* list);
// The one folder of base (its bytes) whose name shows as shown: how a
// name that could not be decoded is found again among the folder's bytes.
// Empty when none or several fit.
std::string folderShownAs(const std::string& base, const QString& shown);
// The names shown, for a text.
QStringList shownNames(const std::vector<std::string>& names);

// The library's message box, captioned with the utility's title; returns
// the answer (IDOK, IDYES, ...).
int utilityBox(const QString& title, const QString& text, UINT style);

// Names for a text: up to a handful, then how many more.
QString namesText(const QStringList& names);

}  // namespace dlgpack
