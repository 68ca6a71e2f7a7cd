// TDateTime: days since 1899-12-30 as a double, the fraction being the time
// of day.  Calendar arithmetic here; no time zone is ever applied.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace rillog {

using TDateTime = double;

// The span of a source without data: start 6 November 2258, end 0.
inline constexpr TDateTime kNoStart = 131068.0;
inline constexpr TDateTime kNoEnd = 0.0;
inline constexpr double kSecsPerDay = 86400.0;
// Days from 1899-12-30 to 1970-01-01.
inline constexpr int kUnixEpochDays = 25569;

struct DateParts {
    int year = 0, month = 0, day = 0;
    int hour = 0, minute = 0, second = 0, msec = 0;
};

bool IsValidDate(int year, int month, int day);
// Day number of a valid date (no check).
int64_t DaysFromCivil(int year, int month, int day);
void CivilFromDays(int64_t days, int& year, int& month, int& day);

bool EncodeDate(int year, int month, int day, TDateTime& out);
TDateTime EncodeTime(int hour, int minute, int second, int msec = 0);
// Splits a date-time into its parts, the time rounded to the millisecond.
DateParts DecodeDateTime(TDateTime dt);
TDateTime UnixToDateTime(int64_t secs);
int64_t DateTimeToUnix(TDateTime dt);  // rounded to the second

// Reads "yyyy-mm-dd hh:mm", "yyyy-mm-dd hh:mm:ss" or "yyyy-mm-dd" (blanks
// around the text and between date and time are allowed).  Anything else,
// or an impossible date or time, fails.
bool ParseIsoDateTime(std::string_view text, TDateTime& out);
bool ParseIsoDate(std::string_view text, TDateTime& out);

// The day of the last date read, for readers that go through rows of the
// same day one after another: its text in the logger layout and its number.
struct DayCache {
    char text[10] = {};
    bool valid = false;
    TDateTime day = 0;
};
// Whether a date and a time field have the layout every logger writes,
// "yyyy-mm-dd" and "hh:mm" or "hh:mm:ss", all digits where digits go.
bool HasLoggerLayout(std::string_view date, std::string_view time);
// Reads a date field and a time field as ParseIsoDateTime reads them joined
// by one blank.
bool ParseIsoDateAndTime(std::string_view date, std::string_view time, TDateTime& out, DayCache* cache = nullptr);
// The same for fields that HasLoggerLayout accepts.
bool ParseLoggerDateAndTime(std::string_view date, std::string_view time, TDateTime& out, DayCache* cache = nullptr);

std::string FormatIsoDate(TDateTime dt);                         // yyyy-mm-dd
std::string FormatIsoDateTime(TDateTime dt, bool seconds = true);  // yyyy-mm-dd hh:mm[:ss]

// Whole seconds between two date-times, truncated toward zero.  The
// difference is first rounded to the millisecond so that 12:00 minus 11:45
// is 900 and not 899 for want of a last bit.
int64_t SecondsBetween(TDateTime from, TDateTime to);

}  // namespace rillog
