// What the library's dialogs share: the old grey face, OK and Cancel buttons
// with their glyphs, placement against the main window, and the end of a
// modal wait.
#pragma once

#include <QColor>
#include <QFileDialog>
#include <QPoint>
#include <QPushButton>
#include <QRect>
#include <QString>
#include <QWidget>

#include "platform/old_face.h"

namespace dlgpack {

using platform::look::FACE_GREY;
using platform::look::paintOldFace;

// An OK (check glyph, named IDOK) or Cancel (cross glyph, named IDCANCEL)
// button in the old size.
QPushButton* oldButton(bool ok, const QString& text = QString());

// Qt's file dialog in the old grey face, its accept and reject buttons with
// the OK and Cancel glyphs and names.
void paintOldFaceOnFileDialog(QFileDialog* dialog);

// Gives Qt's file dialog at least the old size, centred on the main window
// (or on windowWidth before it exists), just below its client top.
void placeFileDialog(QFileDialog* dialog, int windowWidth, int clientTop);

// The main window's client area on the screen; empty before it exists.
QRect mainWindowArea();

// The screen left edge that centres a window of width on the main window
// (on the desktop before it exists), kept on the desktop.
int centredLeft(int width);

// Places a shown top-level window so that its whole window, frame included,
// covers frame, as the old desktop did.
void placeWindow(QWidget* window, const QRect& frame);

// After a modal dialog closed: leaves the program when a test gave up.
void endOfModal();

}  // namespace dlgpack
