/*
 * Runs one drawing function again for each PNG size and once more for an SVG, making the folders
 * on the way; the first file that fails ends the work and leaves the earlier ones in place.
 */
#include "icon_theme.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QSvgGenerator>
#include <cstdio>

namespace {

constexpr int SIZES[] = {16, 32, 48, 64, 128, 256};

bool fail(const QString& path) {
  std::fprintf(stderr, "make_bitmaps: cannot write %s\n", qPrintable(path));
  return false;
}

}  // namespace

bool writeIconTheme(const std::function<void(QPainter&)>& draw, int grid, const QString& theme,
                    const QString& name) {
  for (int size : SIZES) {
    const QString folder = QString("%1/%2x%2/apps").arg(theme).arg(size);
    const QString path = folder + "/" + name + ".png";
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    {
      // The inner scope ends the painter before the image is saved.
      QPainter p(&image);
      p.setRenderHint(QPainter::Antialiasing, true);
      // On a grid of 32, the 48-pixel image is drawn at 1.5, so curves are drawn afresh, not
      // resampled.
      p.scale(qreal(size) / grid, qreal(size) / grid);
      draw(p);
    }
    if (!QDir().mkpath(folder) || !image.save(path, "PNG")) return fail(path);
  }

  const QString folder = theme + "/scalable/apps";
  const QString path = folder + "/" + name + ".svg";
  if (!QDir().mkpath(folder)) return fail(path);
  QSvgGenerator svg;
  svg.setFileName(path);
  svg.setSize(QSize(grid, grid));
  svg.setViewBox(QRectF(0, 0, grid, grid));
  svg.setTitle(name);
  svg.setDescription(name + " program icon");
  QPainter p;
  if (!p.begin(&svg)) return fail(path);
  p.setRenderHint(QPainter::Antialiasing, true);
  draw(p);
  return p.end() || fail(path);
}
