#include "specimen/rm_signal.h"

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <locale>
#include <sstream>

#include "formats/file_writer.h"
#include "formats/host_path.h"
#include "formats/number_text.h"
#include "specimen/console.h"

namespace {

// Fills the point from the start of the line with formatted extraction, as the signal format
// demands: a value is set only when its number was read.
void parseLine(const std::string& line, std::istringstream& stream, _dot& dot) {
  stream.clear();
  stream.str(line);
  float x = 0;
  if (!(stream >> x)) return;
  dot.x = x;
  float y = 0;
  if (stream >> y) dot.y = y;
}

}  // namespace

_rm_signal::_rm_signal(const std::string& infilename) {
  std::ifstream in(celvane::hostPath(infilename), std::ios::binary);
  if (!in) {
    std::cerr << "Open input file error : " << infilename << std::endl;
    celvane::waitForAcknowledgement();
    std::exit(1);  // a failure: never the success status
  }
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  *this = fromText(text);
}

_rm_signal _rm_signal::fromText(const std::string& text) {
  _rm_signal signal;
  std::istringstream stream;
  // Numbers are read with '.' as the decimal point and no digit grouping, whatever the program's
  // global locale is.
  stream.imbue(std::locale::classic());
  std::string line;
  std::size_t slot = 0;
  std::size_t begin = 0;
  while (slot < kPoints && begin < text.size()) {
    std::size_t end = text.find('\n', begin);
    const std::size_t next = end == std::string::npos ? text.size() : end + 1;
    if (end == std::string::npos) end = text.size();
    if (end > begin && text[end - 1] == '\r') --end;
    if (end > begin) {
      line.assign(text, begin, end - begin);
      parseLine(line, stream, signal.dots[slot]);
      ++slot;
    }
    begin = next;
  }
  return signal;
}

_dot _rm_signal::get_dot(int i) const {
  if (i < 0 || static_cast<std::size_t>(i) >= kPoints) return {};
  return dots[static_cast<std::size_t>(i)];
}

std::string _rm_signal::toText() const {
  std::string text;
  text.reserve(kPoints * 20);
  for (const _dot& d : dots) {
    // A float on a default-formatted stream prints as %g of its value; the line end is CR LF on
    // every host, as the spectrum files and the database text expect.
    celvane::appendGeneralText(text, static_cast<double>(d.x));
    text += '\t';
    celvane::appendGeneralText(text, static_cast<double>(d.y));
    text += "\r\n";
  }
  return text;
}

celvane::Status _rm_signal::out(const std::string& outfilename) const {
  return celvane::writeWholeFile(celvane::hostPath(outfilename), toText(), outfilename);
}
