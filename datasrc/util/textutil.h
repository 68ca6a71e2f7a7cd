// Small text helpers: case-insensitive names, trimming, number reading.
#pragma once

#include <string>
#include <string_view>

namespace rillog {

// ASCII letters only: file masks, extensions, source types.
inline char FoldCase(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }
std::string LowerCase(std::string_view s);
std::string UpperCase(std::string_view s);

// Names (series, files, sections, keys) compare ignoring case, the letters
// beyond ASCII too: a name that is valid UTF-8 is read as UTF-8, any other
// as Windows-1252, so "\xC4pfel" (Windows-1252) and "\xC3\xA4PFEL" (UTF-8) are
// the same name.  FoldedName is the name as UTF-8 with its letters in one
// case, a key under which equal names meet.
std::string FoldedName(std::string_view s);
bool SameText(std::string_view a, std::string_view b);

// Text files come from Windows machines in 8-bit code pages or, newer ones,
// in UTF-8.  A text that is valid UTF-8 is taken as such; any other is
// Windows-1252 (the five codes it leaves undefined read as Latin-1).
bool IsValidUtf8(std::string_view s);
std::string Cp1252ToUtf8(std::string_view s);
// The bytes of a text file as UTF-8, a leading byte-order mark dropped; a
// file that begins with a UTF-16 mark is read as UTF-16.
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
// The same text written into `out` (room for kGeneralMax characters); its
// length.  For writers of many numbers: no allocation.
inline constexpr size_t kGeneralMax = 48;
size_t FormatGeneralTo(double v, char* out);

// Fixed-point text with at most `precision` significant digits and exactly
// `digits` digits after the point (0-18), "." as separator: the value is
// rounded once, half away from zero, at whichever of the two limits comes
// first.  A value whose integer part needs more than `precision` digits is
// written in exponent form instead ("1.2346E5").  So 12.345 with 5 digits of
// precision and 1 decimal is "12.3", 1.23456 with 5 decimals "1.23460".
std::string FormatFixed(double v, int precision, int digits);

}  // namespace rillog
