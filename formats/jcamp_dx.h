#pragma once
// JCAMP-DX 4.24 spectra: one block of labelled data records (LDRs) holding one spectrum, as the
// spectrometer control writes its ".ngs" files and as other spectroscopy programs exchange them.
//
// The writer puts out the required LDRs (TITLE first, JCAMP-DX, DATA TYPE, ORIGIN, OWNER,
// XUNITS, YUNITS, XFACTOR, YFACTOR, FIRSTX, LASTX, NPOINTS, FIRSTY, the data table, END last),
// then the caller's own records as user-defined labels ("##$NAME=value"). The table is
//   ##XYDATA=(X++(Y..Y))  when the abscissae are evenly spaced (each line: the abscissa of its
//                         first ordinate, then ordinates), or
//   ##XYPOINTS=(XY..XY)   otherwise (a Raman axis from a CCD is not), one "x, y" pair a line;
// numbers in AFFN (plain decimal), each written with the fewest digits that read back to the
// same double, lines at most 80 characters.
//
// The reader accepts both tables with AFFN numbers and XYDATA lines in the packed and compressed
// ASDF forms (PAC, SQZ, DIF, DUP, with the DIF line's ordinate check), with or without blanks
// between the abscissa and the ordinates, abscissae rising or falling. In a table that uses the
// compressed forms, 'E' and 'e' after digits are SQZ digits, not exponents. It refuses a
// malformed block with the number of the offending line (1-based) and a message.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace jcamp {

struct Spectrum {
  std::string title;
  std::string dataType = "RAMAN SPECTRUM";
  std::string origin = "Celvane";
  std::string owner = "public domain";
  std::string xUnits = "1/CM";
  std::string yUnits = "ARBITRARY UNITS";
  // Other records in file order: the label as written without "##" and "=" (for example
  // "$LASER WAVELENGTH" or "LONGDATE") and its value with surrounding blanks removed.
  std::vector<std::pair<std::string, std::string>> records;
  std::vector<double> x;  // abscissae (in xUnits), one per point
  std::vector<double> y;  // ordinates, as many as x

  // The value of the record whose label matches `label` (compared as the format compares labels,
  // see normalizedLabel); empty when there is none.
  std::string record(std::string_view label) const;
};

// The text of one block holding `spectrum`. x and y must have the same size, at least 1.
std::string write(const Spectrum& spectrum);

struct ReadResult {
  bool ok = false;
  int line = 0;        // the line of the fault (1-based); 0 when ok
  std::string error;   // what is wrong there; empty when ok
  Spectrum spectrum;   // the spectrum read when ok
  int tableLine = 0;   // when ok, the line of the ##XYDATA= or ##XYPOINTS= record
};

// Reads the first block of `text`.
ReadResult read(std::string_view text);

// A label as the format compares labels: upper case, with blanks, '-', '/' and '_' removed
// ("Data Type" and "DATATYPE" are one label).
std::string normalizedLabel(std::string_view label);

// Whether `text` starts (after blanks and line ends) with "##", as every JCAMP-DX file does.
bool looksLikeJcamp(std::string_view text);

}  // namespace jcamp
