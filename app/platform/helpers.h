// Small helpers the whole program shares: text, brackets, paths, temporary
// files, the program's version, and the one-time date repair of data files.
#pragma once

#include <QString>
#include <QStringList>

namespace faldmark {

// Lower case with the first character upper-cased.
QString Capitalise(const QString& text);
// Encloses a text holding a blank or a comma in double quotes, adding only
// the quotes it lacks at either end; any other text is returned unchanged.
// (The comma-text writer that doubles inner quotes is JoinCommaText.)
QString QuoteIfNeeded(const QString& text);
// The pieces between separators after dropping one leading separator; the
// last piece always counts ("a,b," gives "a", "b", "").
QStringList Split(const QString& text, QChar separator);
// The text between the first opening and the first closing bracket ("[" "]"
// when square, else "(" ")"); empty unless both are there in that order.
QString Bracketed(const QString& text, bool square);
// The text without that part, brackets included; unchanged unless both are
// there in that order.
QString RemoveBracketed(const QString& text, bool square);
// The text with "/" (or "\") at its end; an empty text gives the character.
QString WithSlash(const QString& text);
QString WithBackslash(const QString& text);

// The system's temporary folder, ending in "/"; throws Error
// "GetTempPath Error: <code>" when it is not there.
QString TempPath();
// A new, empty, uniquely named file "qkt....tmp" in TempPath(); throws
// Error "GetTempFileName Error: <code>" on failure.
QString TempFileName();

// A string of the program's version resource: "FileVersion",
// "ProductVersion", "ProductName", "CompanyName", "FileDescription",
// "InternalName", "OriginalFilename"; empty for any other name.
QString VersionInfo(const QString& name);
// "FileVersion" without its dots as a number (3.4.0.0 gives 3400); -1 when
// that is not a number.
int VersionNumber();
int VersionNumber(const QString& fileVersion);

// Rewrites column 0 of every data file folder + "*." + extension (all but
// the heading line) as a "yyyy-mm-dd" date when it reads as a date in the
// user's formats but not in the formats in effect.  A line that does not
// read either way stays as it is.  The folders are a site's: files are
// written as site files (WriteRule::SiteFile()).
void ConvertDatesInFolder(const QString& folder, const QString& extension);

}  // namespace faldmark
