// INPUT_STRING: the library's string prompt, a small grey dialog with a hint
// line, a prompt and one edit field that takes only what the program's
// Windows-1252 text can hold.
#include <QDialog>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QValidator>
#include <algorithm>
#include <string>

#include "core/ansi.h"
#include "dlgpack/dialog_parts.h"
#include "dlgpack/dlgpack.h"
#include "platform/names.h"
#include "platform/qt_text.h"
#include "platform/testing.h"

namespace {

using platform::qs;
using platform::u8;

// The C1 test is on the code point, not on the Windows-1252 byte: the euro sign U+20AC passes it
// although its byte is 0x80, while U+0085 is refused. A negative result from unicodeToAnsi means
// the character has no byte.
bool typeable(char32_t c) {
  const bool control = c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F);
  return !control && unicodeToAnsi(c) >= 0;
}

// Refuses a change that would bring in a character without a Windows-1252
// byte, or a control character: the key press or paste does nothing.
class AnsiValidator : public QValidator {
 public:
  using QValidator::QValidator;
  // Intermediate is never returned, so empty text counts as Acceptable and OK can hand back an
  // empty entry. toUcs4 joins surrogate pairs, so a character beyond U+FFFF is judged whole.
  State validate(QString& input, int&) const override {
    for (const char32_t c : input.toUcs4()) {
      if (!typeable(c)) return Invalid;
    }
    return Acceptable;
  }
};

// setText does not let the validator refuse its text, so the caller's buffer is filtered here
// first: "a", a tab and "b" become "ab".
QString typeableOnly(const QString& text) {
  QString out;
  for (const char32_t c : text.toUcs4()) {
    if (typeable(c)) out += QString::fromUcs4(&c, 1);
  }
  return out;
}

// Plain text keeps markup in the caller's strings, such as "<b>", visible as typed. The label has
// no parent until a layout takes it in.
QLabel* plainLabel(const QString& text, const char* name) {
  auto* label = new QLabel(text);
  label->setObjectName(name);
  label->setTextFormat(Qt::PlainText);
  return label;
}

}  // namespace

// The result goes into buffer as well as being returned. Cancelling empties both, so the text
// passed in is lost and a cancel looks the same as an empty entry.
std::string INPUT_STRING(std::string_view title, std::string_view hint, std::string_view prompt,
                         std::string& buffer, std::int16_t maxLength, std::int32_t widthHint,
                         std::int32_t y) {
  // A negative maxLength becomes 0, which leaves a field that takes no text.
  const int limit = std::max<int>(maxLength, 0);
  QDialog dialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowCloseButtonHint);
  dialog.setObjectName(platform::names::INPUT_STRING);
  dialog.setWindowTitle(qs(title));
  dialog.setWindowModality(Qt::ApplicationModal);
  dlgpack::paintOldFace(&dialog);

  auto* promptLabel = plainLabel(qs(prompt), platform::names::INPUT_PROMPT);
  auto* field = new QLineEdit;
  field->setObjectName(platform::names::INPUT_FIELD);
  // The limit must be set before setText, which cuts to it. Filtering comes before the cut: with
  // limit 3, "a", a tab and "bcd" become "abc".
  field->setMaxLength(limit);
  field->setValidator(new AnsiValidator(field));
  field->setText(typeableOnly(qs(buffer)));
  field->selectAll();
  const QFontMetrics metrics(field->font());
  // Room for one digit more than the limit, plus 12 pixels: with limit 10 and a digit 8 pixels
  // wide, 8 * 11 + 12 = 100. Short limits get at least 48.
  field->setMinimumWidth(
      std::max(48, metrics.horizontalAdvance(QLatin1Char('0')) * (limit + 1) + 12));
  promptLabel->setBuddy(field);

  auto* ok = dlgpack::oldButton(true);
  auto* cancel = dlgpack::oldButton(false);
  ok->setDefault(true);
  QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
  QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);

  auto* entry = new QHBoxLayout;
  entry->addWidget(promptLabel);
  entry->addWidget(field, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  buttons->addStretch();
  // Installing the layouts on the dialog makes it the parent of the labels, field and buttons, so
  // they are destroyed with it.
  auto* layout = new QVBoxLayout(&dialog);
  layout->setContentsMargins(14, 12, 14, 10);
  layout->setSpacing(10);
  layout->addWidget(plainLabel(qs(hint), platform::names::INPUT_HINT));
  layout->addLayout(entry);
  layout->addLayout(buttons);
  field->setFocus();

  // As wide as the caller reckoned for prompt and field, or as it needs.
  const QMargins margins = layout->contentsMargins();
  // widthHint leaves out the side margins, so 300 asks for 300 + 14 + 14 = 328.
  const int width =
      std::max(widthHint + margins.left() + margins.right(), dialog.sizeHint().width());
  dialog.resize(width, dialog.sizeHint().height());
  dialog.move(dlgpack::centredLeft(width), std::max(0, y));

  platform::trace("input", {"shown", std::string(title), std::string(hint), std::string(prompt),
                            u8(field->text()), std::to_string(limit)});
  const bool accepted = dialog.exec() == QDialog::Accepted;
  // The field can still be read after exec, as the dialog lives until this function returns.
  buffer = accepted ? u8(field->text()) : std::string();
  if (accepted) {
    platform::trace("input", {"entered", buffer});
  } else {
    platform::trace("input", {"cancelled"});
  }
  dlgpack::endOfModal();
  return buffer;
}
