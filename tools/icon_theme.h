// Writes a picture drawn on a square grid into a freedesktop icon theme
// folder, as the desktop's menus and launchers look for it.
#pragma once

#include <QString>
#include <functional>

class QPainter;

// theme/NxN/apps/name.png for each of the usual sizes, drawn at that size,
// and theme/scalable/apps/name.svg. False when a file cannot be written.
bool writeIconTheme(const std::function<void(QPainter&)>& draw, int grid, const QString& theme,
                    const QString& name);
