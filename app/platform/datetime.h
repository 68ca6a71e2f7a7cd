// TDateTime values (days since 1899-12-30, util/datetime.h) met with Qt's
// dates and times, and written and read in a format record the way the
// program's formats describe them: Delphi-style patterns such as
// "yyyy-mm-dd", "dd/mm/yy", "hh:nn:ss", where "/" and ":" stand for the
// record's date and time separators and "m" right after an hour is minutes.
#pragma once

#include <QChar>
#include <QDate>
#include <QLocale>
#include <QString>
#include <QTime>

#include "util/datetime.h"

namespace faldmark {

using rillog::TDateTime;

struct TFormatSettings {
    QString ShortDateFormat = QStringLiteral("yyyy-mm-dd");
    QString LongDateFormat = QStringLiteral("dddd, d mmmm yyyy");
    QString ShortTimeFormat = QStringLiteral("hh:mm");
    QString LongTimeFormat = QStringLiteral("hh:mm:ss");
    QChar DateSeparator = u'-';
    QChar TimeSeparator = u':';
    QChar DecimalSeparator = u'.';
    QString TimeAMString = QStringLiteral("AM");
    QString TimePMString = QStringLiteral("PM");
    QLocale Locale = QLocale::c();  // day and month names
};

// The user's formats: the locale's short and long date, short and long time
// patterns turned into Delphi-style ones, its separators and names.
TFormatSettings FormatSettingsFromLocale(const QLocale& locale);
// Turns a Qt date or time pattern ("dd.MM.yyyy", "h:mm AP") into the
// Delphi-style one ("dd/mm/yyyy", "h:nn ampm"), the separator becoming its
// placeholder ("/" for dates, ":" for times); a time-zone field is left out.
QString DelphiPattern(const QString& qtPattern, QChar separator, QChar placeholder);

// Conversions keep the wall-clock fields; no time zone is ever applied.
TDateTime ToDateTime(const QDate& date, const QTime& time = QTime(0, 0));
QDate ToQDate(TDateTime dt);
QTime ToQTime(TDateTime dt);
TDateTime Now();   // the local wall clock
TDateTime Date();  // today, midnight

QString FormatDateTime(const QString& format, TDateTime dt, const TFormatSettings& fs);
QString DateToStr(TDateTime dt, const TFormatSettings& fs);      // short date
QString TimeToStr(TDateTime dt, const TFormatSettings& fs);      // long time
QString DateTimeToStr(TDateTime dt, const TFormatSettings& fs);  // short date and long time, no time at midnight

// Read in the order of the short date format (day-month-year,
// month-day-year or year-month-day) with the date separator; two-digit
// years fall within fifty years of now; a missing year is this year.
bool TryStrToDate(const QString& text, const TFormatSettings& fs, TDateTime& out);
// Hours, minutes and optional seconds (and milliseconds after "."), with the
// time separator, optionally followed by am/pm.
bool TryStrToTime(const QString& text, const TFormatSettings& fs, TDateTime& out);
bool TryStrToDateTime(const QString& text, const TFormatSettings& fs, TDateTime& out);
// As the Try forms; throw ConvertError "'text' is not a valid date" etc.
TDateTime StrToDate(const QString& text, const TFormatSettings& fs);
TDateTime StrToTime(const QString& text, const TFormatSettings& fs);
TDateTime StrToDateTime(const QString& text, const TFormatSettings& fs);

// Numbers in the general format with the record's decimal separator.
QString FloatToStr(double value, const TFormatSettings& fs);
bool TryStrToFloat(const QString& text, const TFormatSettings& fs, double& out);
// As TryStrToFloat; throws ConvertError "'text' is not a valid floating point value".
double StrToFloat(const QString& text, const TFormatSettings& fs);
// A decimal integer with blanks around it; throws ConvertError
// "'text' is not a valid integer value".
int StrToInt(const QString& text);
// Fixed-point text with at most `precision` significant digits and exactly
// `digits` decimals, in the record's decimal separator.
QString FloatToStrF(double value, int precision, int digits, const TFormatSettings& fs);

}  // namespace faldmark
