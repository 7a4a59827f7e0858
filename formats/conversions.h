#pragma once
// The workstation's own text conversions, shared by the dialogs and by every reader of spectrum
// text.

#include <string>
#include <string_view>

// Text to number: an optional leading '-', then digits and points; the scan stops at the first
// other character. The digits after the last point (up to where the scan stopped) are the
// fraction, so "1.2.3" gives 12.3 and "1e3" gives 1. Never reports an error; "" gives 0.
double CStingtonumber(std::string s);
// The same conversion on a view of the text, for readers of long spectrum texts.
double stringToNumber(std::string_view s);
// The same, also telling where the scan stopped: `*stop` is the index of the first character
// not taken (s.size() when all were).
double stringToNumber(std::string_view s, std::size_t* stop);
// The same rule by a plain scan of one character at a time, which stringToNumber leaves to for
// the rarer shapes of number.
double plainStringToNumber(std::string_view s, std::size_t* stop);

// A copy of `s` with every backslash doubled, as path boxes show paths.
std::string escapeBackslashes(const std::string& s);
// The reverse: every pair of backslashes taken as one (a single backslash stays).
std::string unescapeBackslashes(const std::string& s);
