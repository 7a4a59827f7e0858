/*
 * Exports a list as CSV and a caller-drawn picture as SVG or PNG. The CSV text is built whole in
 * memory and written in one call, while a picture goes through a painter on either an SVG
 * generator or an image. Files are written under the converted host path, but failures name the
 * path the caller gave.
 */
#include "platform/widgets/export.h"

#include <QImage>
#include <QPainter>
#include <QRectF>
#include <QSvgGenerator>
#include <algorithm>
#include <cctype>

#include "formats/file_writer.h"
#include "platform/widgets/list_control.h"
#include "platform/widgets/paths.h"

namespace platform {
namespace {

celvane::Status cannotWrite(const std::string& path) {
  return celvane::Status::error("The file " + path + " could not be written");
}

bool endsWithSvg(const std::string& path) {
  // A shorter path would wrap the unsigned subtraction below and make substr throw.
  if (path.size() < 4) return false;
  std::string ending = path.substr(path.size() - 4);
  std::transform(ending.begin(), ending.end(), ending.begin(), [](unsigned char c) { return std::tolower(c); });
  return ending == ".svg";
}

}  // namespace

std::string csvField(const std::string& text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) {
    // An inner quote is written twice, so a"b becomes "a""b".
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + '"';
}

celvane::Status writeListCsv(const ListControl& list, const std::string& path) {
  std::string text;
  const auto record = [&](auto field, int count) {
    for (int c = 0; c < count; ++c) text += (c ? "," : "") + csvField(field(c));
    text += "\r\n";
  };
  const int columns = list.columnCount();
  record([&](int c) { return list.columnCaption(c); }, columns);
  for (int row : list.rowsAsShown()) record([&](int c) { return list.itemText(row, c); }, columns);
  return celvane::writeWholeFile(toHostPath(path), text).ok() ? celvane::Status() : cannotWrite(path);
}

celvane::Status writePicture(const std::string& path, const QSize& size,
                             const std::function<void(QPainter&, const QRectF&)>& draw) {
  const QString host = QString::fromStdString(toHostPath(path));
  const QRectF area(QPointF(0, 0), size);
  if (endsWithSvg(path)) {
    QSvgGenerator svg;
    svg.setFileName(host);
    svg.setSize(size);
    svg.setViewBox(area);
    QPainter painter;
    if (!painter.begin(&svg)) return cannotWrite(path);
    draw(painter, area);
    // The generator completes the SVG document only when painting ends.
    return painter.end() ? celvane::Status() : cannotWrite(path);
  }
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  // A new QImage has uninitialised pixels, which would show wherever draw paints nothing.
  image.fill(Qt::white);
  {
    // The inner scope ends the painter before the image is saved.
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    draw(painter, area);
  }
  return image.save(host, "PNG") ? celvane::Status() : cannotWrite(path);
}

}  // namespace platform
