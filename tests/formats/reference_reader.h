#pragma once
// A second, deliberately plain JCAMP-DX reader for tests: it follows the format's rules on its
// own (records "##LABEL=value", "$$" comments, AFFN numbers, the two tables) without sharing any
// code with the program's reader, so that a file the program writes is checked by someone else.

#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace reference_jcamp {

struct File {
  std::map<std::string, std::string> labels;  // normalised label -> value
  std::vector<std::string> order;             // normalised labels in file order
  std::vector<double> x, y;
  std::string problem;                        // empty when the file read well
};

inline std::string normalise(const std::string& label) {
  std::string out;
  for (char c : label)
    if (c != ' ' && c != '-' && c != '/' && c != '_') out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

inline File read(const std::string& text) {
  File f;
  std::istringstream in(text);
  std::string line, table;
  std::vector<std::string> tableLines;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (auto c = line.find("$$"); c != std::string::npos) line.erase(c);
    if (line.rfind("##", 0) == 0) {
      auto eq = line.find('=');
      if (eq == std::string::npos) { f.problem = "record without '='"; return f; }
      std::string label = normalise(line.substr(2, eq - 2));
      std::string value = line.substr(eq + 1);
      f.labels[label] = value;
      f.order.push_back(label);
      table = (label == "XYDATA" || label == "XYPOINTS") ? label : "";
      if (label == "END") break;
    } else if (!table.empty()) {
      tableLines.push_back(line);
    }
  }
  if (f.order.empty() || f.order.front() != "TITLE") { f.problem = "does not begin with ##TITLE="; return f; }
  if (f.order.back() != "END") { f.problem = "does not end with ##END="; return f; }
  const double xf = f.labels.count("XFACTOR") ? std::stod(f.labels["XFACTOR"]) : 1.0;
  const double yf = f.labels.count("YFACTOR") ? std::stod(f.labels["YFACTOR"]) : 1.0;
  if (f.labels.count("XYPOINTS")) {
    for (std::string l : tableLines) {
      for (char& c : l) if (c == ',' || c == ';') c = ' ';
      std::istringstream pairs(l);
      double a, b;
      while (pairs >> a >> b) { f.x.push_back(a * xf); f.y.push_back(b * yf); }
    }
  } else if (f.labels.count("XYDATA")) {
    const double first = std::stod(f.labels["FIRSTX"]), last = std::stod(f.labels["LASTX"]);
    const double n = std::stod(f.labels["NPOINTS"]);
    const double step = n > 1 ? (last - first) / (n - 1) : 0;
    for (const std::string& l : tableLines) {
      std::istringstream values(l);
      double lineX, v;
      if (!(values >> lineX)) continue;
      if (std::abs(lineX * xf - (first + f.y.size() * step)) > std::abs(step) / 2) { f.problem = "X check failed"; return f; }
      while (values >> v) f.y.push_back(v * yf);
    }
    for (std::size_t i = 0; i < f.y.size(); ++i) f.x.push_back(first + static_cast<double>(i) * step);
  } else {
    f.problem = "no data table";
  }
  if (f.labels.count("NPOINTS") && std::stod(f.labels["NPOINTS"]) != static_cast<double>(f.y.size()))
    f.problem = "NPOINTS does not match the table";
  return f;
}

}  // namespace reference_jcamp
