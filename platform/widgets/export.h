#pragma once
// What the workstation shows, written to files other programs read: a list as CSV, a picture
// (the plot) as PNG or SVG.

#include <QtGlobal>

#include <functional>
#include <string>

#include "formats/status.h"

QT_BEGIN_NAMESPACE
class QPainter;
class QRectF;
class QSize;
QT_END_NAMESPACE

namespace platform {

class ListControl;

// `text` as one field of a CSV record (RFC 4180): as it is, or in double quotes with every quote
// doubled when it holds a comma, a quote, CR or LF (a spectrum text holds line ends).
std::string csvField(const std::string& text);

// Writes the list to `path` (a Windows path): a header record of the column captions, then one
// record per row in the order the list shows them, each cell whole, the records ended by CR LF,
// the texts as they are (UTF-8), whole or not at all (formats/file_writer.h). A file that cannot
// be written gives a failure naming it.
celvane::Status writeListCsv(const ListControl& list, const std::string& path);

// Writes a picture of `size` pixels drawn by `draw` (into the painter, filling the rectangle) to
// `path` (a Windows path): SVG when its name ends in ".svg" (any case), PNG otherwise. A file that
// cannot be written gives a failure naming it.
celvane::Status writePicture(const std::string& path, const QSize& size,
                             const std::function<void(QPainter&, const QRectF&)>& draw);

}  // namespace platform
