/*
 * Converts between calendar dates, times of day and TDateTime day numbers, and reads and writes
 * them as ISO-style text. Dates are encoded through DaysFromCivil after IsValidDate and decoded
 * through CivilFromDays, so those two must stay exact inverses. The text readers share small
 * helpers for digits and blanks. The two-field reader takes a fixed-position path, with an
 * optional DayCache the caller keeps across rows, and otherwise falls back to the general reader.
 */
#include "util/datetime.h"

#include <cmath>
#include <cstring>
#include <cstdio>

namespace rillog {

bool IsValidDate(int year, int month, int day) {
    // Only years 1 to 9999 pass, and the month is range-checked here before it indexes kDays
    // below.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) return false;
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int max = kDays[month - 1];
    // Gregorian rule: 2000 is a leap year and 1900 is not, so 1900-02-29 fails.
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    if (month == 2 && leap) max = 29;
    return day <= max;
}

// Howard Hinnant's days-from-civil, relative to 1899-12-30.
int64_t DaysFromCivil(int year, int month, int day) {
    // January and February count as the last months of the year before, so each year runs March to
    // February and a leap day falls at its end.
    int64_t y = year - (month <= 2 ? 1 : 0);
    // Floor division for negative years keeps yoe between 0 and 399; 146097 below is the number of
    // days in 400 Gregorian years.
    int64_t era = (y >= 0 ? y : y - 399) / 400;
    int64_t yoe = y - era * 400;
    int64_t mp = (month + 9) % 12;
    // mp is 0 for March up to 11 for February, and (153*mp+2)/5 gives the days before that month,
    // e.g. 31 for April.
    int64_t doy = (153 * mp + 2) / 5 + day - 1;
    int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // Worked: 1970-01-01 gives y=1969, era=4, yoe=369, mp=10, doy=306 and doe=135080, so
    // 4*146097+135080-719468 is 0 and the result is kUnixEpochDays.
    return era * 146097 + doe - 719468 + kUnixEpochDays;
}

void CivilFromDays(int64_t days, int& year, int& month, int& day) {
    // Inverse of DaysFromCivil: 25569 gives z=719468, era 4 and doe 135080, which lead back to
    // 1970-01-01.
    int64_t z = days - kUnixEpochDays + 719468;
    int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    int64_t doe = z - era * 146097;
    // The leap days of each 4-, 100- and 400-year cycle are taken out of the day of the era before
    // dividing by 365.
    int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    int64_t y = yoe + era * 400;
    int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    int64_t mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // Since the year starts in March, January and February belong to the following calendar year.
    year = static_cast<int>(y + (month <= 2 ? 1 : 0));
}

bool EncodeDate(int year, int month, int day, TDateTime& out) {
    if (!IsValidDate(year, month, day)) return false;
    // A whole day number, so the time of day is 0:00.
    out = static_cast<TDateTime>(DaysFromCivil(year, month, day));
    return true;
}

TDateTime EncodeTime(int hour, int minute, int second, int msec) {
    // Fraction of a day: 12:00 gives 43200000/86400000 = 0.5. Parts out of range are not checked
    // and spill into the whole part.
    return (hour * 3600000.0 + minute * 60000.0 + second * 1000.0 + msec) / 86400000.0;
}

DateParts DecodeDateTime(TDateTime dt) {
    DateParts p;
    // NaN or infinity yields all-zero parts.
    if (!std::isfinite(dt)) return p;
    // Integer part is the day (toward zero), the fraction's magnitude the time.
    double whole = std::trunc(dt);
    // Example: -1.25 gives day -1 (1899-12-29) and time 06:00, not the 18:00 that flooring would
    // give.
    int64_t days = static_cast<int64_t>(whole);
    // Example: a fraction of 0.9999999999 is 86399999.99 ms, which rounds to 86400000.
    int64_t ms = std::llround(std::fabs(dt - whole) * 86400000.0);
    if (ms >= 86400000) {  // rounding reached midnight: it is the next day
        ms -= 86400000;
        days += dt < 0 ? -1 : 1;
    }
    CivilFromDays(days, p.year, p.month, p.day);
    p.hour = static_cast<int>(ms / 3600000);
    p.minute = static_cast<int>(ms / 60000 % 60);
    p.second = static_cast<int>(ms / 1000 % 60);
    p.msec = static_cast<int>(ms % 1000);
    return p;
}

TDateTime UnixToDateTime(int64_t secs) {
    // Example: 86400 seconds give 25570.0, one day after the epoch.
    return static_cast<double>(secs) / kSecsPerDay + kUnixEpochDays;
}

int64_t DateTimeToUnix(TDateTime dt) {
    // Rounded half away from zero, so a value a last bit short still gives the whole second.
    return std::llround((dt - kUnixEpochDays) * kSecsPerDay);
}

namespace {

// Reads 1 to maxDigits decimal digits.
bool ReadNumber(std::string_view s, size_t& i, int maxDigits, int& out) {
    // At most maxDigits are taken, so in a five-digit year the last digit is left for the '-'
    // test, which then fails. out is set even on failure.
    int n = 0, v = 0;
    while (i < s.size() && n < maxDigits && s[i] >= '0' && s[i] <= '9') {
        v = v * 10 + (s[i] - '0');
        ++i;
        ++n;
    }
    out = v;
    return n > 0;
}

// Every character of code 32 or less counts as blank, including tab, CR and NUL.
void SkipBlanks(std::string_view s, size_t& i) {
    while (i < s.size() && static_cast<unsigned char>(s[i]) <= 32) ++i;
}

bool ParseDatePart(std::string_view s, size_t& i, TDateTime& out) {
    int y, m, d;
    // Digit counts are only maxima: "24-1-5" reads as year 24, January 5. The calendar check is
    // left to EncodeDate.
    if (!ReadNumber(s, i, 4, y) || i >= s.size() || s[i] != '-') return false;
    ++i;
    if (!ReadNumber(s, i, 2, m) || i >= s.size() || s[i] != '-') return false;
    ++i;
    if (!ReadNumber(s, i, 2, d)) return false;
    return EncodeDate(y, m, d, out);
}

// Unsigned wrap makes characters below '0' large, so one comparison covers both ends.
inline bool Digit(char c) { return static_cast<unsigned>(c - '0') < 10; }
// Reads two digits at p without checking them; callers test with Digit or HasLoggerLayout first.
inline int Two(const char* p) { return (p[0] - '0') * 10 + (p[1] - '0'); }

}  // namespace

bool ParseIsoDate(std::string_view s, TDateTime& out) {
    size_t i = 0;
    SkipBlanks(s, i);
    if (!ParseDatePart(s, i, out)) return false;
    SkipBlanks(s, i);
    // Any trailing text other than blanks fails.
    return i == s.size();
}

bool ParseIsoDateTime(std::string_view s, TDateTime& out) {
    size_t i = 0;
    SkipBlanks(s, i);
    TDateTime date;
    if (!ParseDatePart(s, i, date)) return false;
    SkipBlanks(s, i);
    if (i == s.size()) {
        out = date;
        return true;
    }
    int h, mi, sec = 0;
    // The colon must follow the hour at once; a one-digit hour such as "7:30" is accepted.
    if (!ReadNumber(s, i, 2, h) || i >= s.size() || s[i] != ':') return false;
    ++i;
    if (!ReadNumber(s, i, 2, mi)) return false;
    if (i < s.size() && s[i] == ':') {
        ++i;
        if (!ReadNumber(s, i, 2, sec)) return false;
    }
    SkipBlanks(s, i);
    // Ranges are checked here because ReadNumber only limits the digit count, so "24:00" and
    // "12:60" fail.
    if (i != s.size() || h > 23 || mi > 59 || sec > 59) return false;
    out = date + EncodeTime(h, mi, sec);
    return true;
}

bool HasLoggerLayout(std::string_view date, std::string_view time) {
    const char* d = date.data();
    const char* t = time.data();
    // The sizes are tested first and && stops there, so no index below reads past either field.
    return date.size() == 10 && (time.size() == 5 || time.size() == 8) && d[4] == '-' && d[7] == '-' &&
           t[2] == ':' && Digit(d[0]) && Digit(d[1]) && Digit(d[2]) && Digit(d[3]) && Digit(d[5]) && Digit(d[6]) &&
           Digit(d[8]) && Digit(d[9]) && Digit(t[0]) && Digit(t[1]) && Digit(t[3]) && Digit(t[4]) &&
           (time.size() == 5 || (t[5] == ':' && Digit(t[6]) && Digit(t[7])));
}

bool ParseLoggerDateAndTime(std::string_view date, std::string_view time, TDateTime& out, DayCache* cache) {
    const char* d = date.data();
    const char* t = time.data();
    // The fields must already pass HasLoggerLayout, because positions are read unchecked. The time
    // is checked before the cache, so a bad time leaves the cache as it was.
    const int h = Two(t), mi = Two(t + 3), sec = time.size() == 8 ? Two(t + 6) : 0;
    if (h > 23 || mi > 59 || sec > 59) return false;
    TDateTime dayNumber;
    // A hit needs the same 10 date bytes as the last date encoded, and then skips EncodeDate for
    // each further row of that day.
    if (cache && cache->valid && std::memcmp(cache->text, d, sizeof cache->text) == 0) {
        dayNumber = cache->day;
    } else {
        // The year is built from two pairs: "2024" is 20*100+24. An impossible date returns before
        // the cache is touched, so the cache never holds a failed date.
        if (!EncodeDate(Two(d) * 100 + Two(d + 2), Two(d + 5), Two(d + 8), dayNumber)) return false;
        if (cache) {
            std::memcpy(cache->text, d, sizeof cache->text);
            cache->valid = true;
            cache->day = dayNumber;
        }
    }
    out = dayNumber + EncodeTime(h, mi, sec);
    return true;
}

bool ParseIsoDateAndTime(std::string_view date, std::string_view time, TDateTime& out, DayCache* cache) {
    // The layout every logger writes is read at fixed positions; anything
    // else goes through the general reader of the joined text.
    if (HasLoggerLayout(date, time)) return ParseLoggerDateAndTime(date, time, out, cache);
    // Fields such as "2024-1-5" and "7:30" take this path; the cache is not used here.
    std::string joined;
    joined.reserve(date.size() + time.size() + 1);
    joined.append(date).append(1, ' ').append(time);
    return ParseIsoDateTime(joined, out);
}

std::string FormatIsoDate(TDateTime dt) {
    DateParts p = DecodeDateTime(dt);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", p.year, p.month, p.day);
    return buf;
}

std::string FormatIsoDateTime(TDateTime dt, bool seconds) {
    DateParts p = DecodeDateTime(dt);
    char buf[48];
    if (seconds)
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", p.year, p.month, p.day, p.hour,
                      p.minute, p.second);
    else
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d", p.year, p.month, p.day, p.hour, p.minute);
    return buf;
}

int64_t SecondsBetween(TDateTime from, TDateTime to) {
    double ms = (to - from) * 86400000.0;
    // A difference beyond about 9e18 ms, or one that is NaN or infinite, is clamped to an int64
    // limit divided by 1000. NaN compares false with 0 and so takes the maximum.
    if (!std::isfinite(ms) || std::fabs(ms) > 9.0e18) return ms < 0 ? INT64_MIN / 1000 : INT64_MAX / 1000;
    // Round to the millisecond, half away from zero; then the integer
    // division truncates toward zero.
    return static_cast<int64_t>(ms >= 0 ? ms + 0.5 : ms - 0.5) / 1000;
}

}  // namespace rillog
