// The old look the layer's boxes and the dialog library's dialogs share: the
// grey face and the glyphs the bitmap buttons carried. Qt types: for the
// platform layer and the dialog library only.
#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QWidget>

namespace platform::look {

inline const QColor FACE_GREY(192, 192, 192);

// A check, a no-entry sign and a cross, GLYPH_SIZE pixels square.
enum class Glyph { Check, NoEntry, Cross };
constexpr int GLYPH_SIZE = 18;
QPixmap glyphPixmap(Glyph glyph);
inline QIcon glyphIcon(Glyph glyph) { return QIcon(glyphPixmap(glyph)); }

// The grey face of the old dialogs on widget and its children.
void paintOldFace(QWidget* widget);

}  // namespace platform::look
