// What the layer's message boxes and its About box share: the box frame whose
// letters answer its buttons, its painted icons, and its labels. Included only
// inside src/platform/.
#pragma once

#include <QChar>
#include <QDialog>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QString>
#include <utility>
#include <vector>

#include "platform/internal.h"
#include "platform/testing.h"

namespace platform::detail {

constexpr int ICON_SIZE = 32;

// The icon of a box style's MB_ICON* value, ICON_SIZE pixels square.
QPixmap boxIcon(UINT icon);
inline QIcon buttonGlyph(Glyph glyph) { return QIcon(glyphPixmap(glyph)); }

// A box whose Esc and close button give escapeAnswer; 0 means they do
// nothing (Yes/No boxes must be answered).
class OldBox : public QDialog {
 public:
  OldBox(QWidget* parent, int escapeAnswer) : QDialog(parent), escapeAnswer_(escapeAnswer) {
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (escapeAnswer != 0) flags |= Qt::WindowCloseButtonHint;
    setWindowFlags(flags);
    setWindowModality(Qt::ApplicationModal);
    look::paintOldFace(this);
  }
  void addLetter(QChar letter, QPushButton* button) { letters_.push_back({letter, button}); }

  void reject() override {
    // A test that gives up must never hang on a box nobody can answer.
    if (platform::abortRequested()) {
      done(IDCANCEL);
    } else if (escapeAnswer_ != 0) {
      done(escapeAnswer_);
    }
  }

 protected:
  // As in the old boxes, a button's letter alone answers it.
  void keyPressEvent(QKeyEvent* event) override {
    if ((event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && !event->text().isEmpty()) {
      const QChar typed = event->text().at(0).toLower();
      for (auto& [letter, button] : letters_) {
        if (letter == typed) {
          button->click();
          return;
        }
      }
    }
    QDialog::keyPressEvent(event);
  }

 private:
  int escapeAnswer_;
  std::vector<std::pair<QChar, QPushButton*>> letters_;
};

// The box's icon, and a plain text label named name that wraps when long.
QLabel* iconLabel(const QPixmap& pixmap);
QLabel* plainLabel(const QString& text, const char* name);

}  // namespace platform::detail
