// The program-wide date and number formats.  The program runs with the ISO
// formats switched on, so every file it reads or writes has ISO dates and
// "." as decimal separator; screen work that follows the user's locale calls
// RestoreLocale(false) first and SwitchToISO afterwards.
#pragma once

#include "platform/datetime.h"

namespace faldmark {

// Fills the locale record from the user's locale (QLocale(): the system's
// unless the program chose another) or the locale given, and the ISO record
// from it; the formats in effect become the locale's.  The C locale's user
// has the ISO dates, times and decimal separator.
void InitFormats();
void InitFormats(const QLocale& locale);

// Saves the locale's short date, short and long time, separators and
// decimal separator and puts the ISO ones in effect; does nothing when
// already switched.
void SwitchToISO();
// Puts the saved locale formats back, unless not switched, or unless the
// ISOFormatting setting is on and force is false.
void RestoreLocale(bool force);
bool FormatsSwitched();

// The ISOFormatting setting: keep the ISO formats on screen too.
void SetISOFormatting(bool on);
bool ISOFormatting();

// The formats in effect, the user's, and the ISO ones.
const TFormatSettings& Formats();
const TFormatSettings& LocaleFormats();
const TFormatSettings& IsoFormats();

// What screen work shows whatever formats are in effect: the user's, or
// the ISO ones while the ISOFormatting setting is on.  The same as
// RestoreLocale(false), Formats(), SwitchToISO() without the switching.
const TFormatSettings& ScreenFormats();
// The Qt pattern of a date box on screen: the user's short date, or
// "yyyy-MM-dd" with ISOFormatting on.
QString ScreenDateEditFormat();

// A text the program made with "." as decimal separator (a report cell such
// as "21.5 C" or "1.2346E+05") with the decimal point of each number, a "."
// between two digits, written as fs has it.  Other text stays as it is.
QString LocalNumbers(const QString& text, const TFormatSettings& fs);
// The reverse: each of fs's decimal separators between two digits becomes
// "." (a number the user typed, kept in a file).
QString IsoNumbers(const QString& text, const TFormatSettings& fs);

}  // namespace faldmark
