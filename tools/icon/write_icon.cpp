// Writes the window's icon into an icon theme folder (such as ~/.local/share/icons/hicolor) as
// <size>x<size>/apps/celvane.png, enlarged without smoothing so its pixels stay sharp.

#include <QDir>
#include <QImage>

#include <cstdio>

#include "resources/templates.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <icon theme folder>\n", argv[0]);
    return 2;
  }
  const QImage icon(res::applicationIconXpm());
  if (icon.isNull()) {
    std::fprintf(stderr, "the icon could not be read\n");
    return 1;
  }
  const QString theme = QString::fromLocal8Bit(argv[1]);
  for (int size : {32, 48, 64, 128}) {
    const QString folder = QStringLiteral("%1/%2x%2/apps").arg(theme).arg(size);
    const QString file = folder + QStringLiteral("/celvane.png");
    if (!QDir().mkpath(folder) ||
        !icon.scaled(size, size, Qt::KeepAspectRatio, Qt::FastTransformation).save(file, "PNG")) {
      std::fprintf(stderr, "cannot write %s\n", file.toLocal8Bit().constData());
      return 1;
    }
  }
  return 0;
}
