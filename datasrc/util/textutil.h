// Small text helpers: case-insensitive names, trimming, number reading.
#pragma once

#include <string>
#include <string_view>

namespace rillog {

// Names (series, files, sections) compare ignoring the case of ASCII letters.
inline char FoldCase(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }
bool SameText(std::string_view a, std::string_view b);
std::string LowerCase(std::string_view s);
std::string UpperCase(std::string_view s);

// Text files come from Windows machines in 8-bit code pages or, newer ones,
// in UTF-8.  A text that is valid UTF-8 is taken as such; any other is
// Windows-1252 (the five codes it leaves undefined read as Latin-1).
bool IsValidUtf8(std::string_view s);
std::string Cp1252ToUtf8(std::string_view s);
// The bytes of a text file as UTF-8, a leading byte-order mark dropped.
std::string TextToUtf8(std::string_view bytes);

// Removes characters of code 32 or less at both ends.
std::string_view Trim(std::string_view s);

// Reads a decimal number with "." as the separator: an optional sign,
// digits, fraction and exponent, with blanks around it.  Infinities, NaN
// and hexadecimal forms are not numbers.
bool ParseNumber(std::string_view s, double& out);
bool ParseInt(std::string_view s, long long& out);

// The shortest text of up to 15 significant digits that reads back as the
// value would when rounded to 15 digits ("general" format, "." separator).
std::string FormatGeneral(double v);

}  // namespace rillog
