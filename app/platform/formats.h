// The program-wide date and number formats.  The program runs with the ISO
// formats switched on, so every file it reads or writes has ISO dates and
// "." as decimal separator; screen work that follows the user's locale calls
// RestoreLocale(false) first and SwitchToISO afterwards.
#pragma once

#include "platform/datetime.h"

namespace faldmark {

// Fills the locale record from QLocale::system() (or the locale given) and
// the ISO record from it; the formats in effect become the locale's.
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
// What the screen shows: the user's formats, or the ISO ones while the
// ISOFormatting setting is on.  Screen texts (chart labels, read-outs)
// take these without switching the program-wide formats, which files and
// stored settings keep ISO.
const TFormatSettings& ScreenFormats();
const TFormatSettings& LocaleFormats();
const TFormatSettings& IsoFormats();

}  // namespace faldmark
