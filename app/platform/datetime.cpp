/*
 * Provides Delphi-style conversion of dates, times and numbers on top of the day-count TDateTime
 * from rillog. It has three parts: a formatter that walks a pattern as runs of letters, a small
 * scanner that reads dates and times back, and a translator from Qt locale patterns into the same
 * letter syntax. FormatSettingsFromLocale builds the TFormatSettings that every other function
 * reads, so separators, patterns and AM/PM words come from one place. The Try functions report a
 * failed parse by returning false; the Str functions wrap them and throw ConvertError instead.
 */
#include "platform/datetime.h"

#include <QDateTime>
#include <cmath>

#include "platform/error.h"
#include "util/textutil.h"

namespace faldmark {
namespace {

// Counts how many characters from i repeat s[i], ignoring case, so "dDd" is one run of three. The
// result is at least 1, which every caller relies on to advance.
qsizetype RunLength(const QString& s, qsizetype i) {
    qsizetype n = 1;
    while (i + n < s.size() && s[i + n].toLower() == s[i].toLower()) ++n;
    return n;
}

// Pads v with zeros to at least width digits; a longer value is not cut.
QString Padded(int v, int width) { return QStringLiteral("%1").arg(v, width, 10, QChar(u'0')); }

// Any AM/PM token anywhere in the pattern switches every hour in it to the 12-hour clock.
bool UsesTwelveHours(const QString& format) {
    QString f = format.toLower();
    return f.contains(QStringLiteral("am/pm")) || f.contains(QStringLiteral("a/p")) ||
           f.contains(QStringLiteral("ampm"));
}

// Appends the decoded parts p to out by pattern f. The tokens c, ddddd, dddddd, t and tt expand
// into the named pattern from fs by recursion, and depth counts how deep that recursion has gone.
void Format(QString& out, const QString& f, const rillog::DateParts& p, TDateTime dt, const TFormatSettings& fs,
            int depth) {
    if (depth > 2) return;  // a pattern naming itself ("c" inside ShortDateFormat)
    const bool twelve = UsesTwelveHours(f);
    QChar last;  // the last letter token: "m" after an hour means minutes
    QDate date(p.year, p.month, p.day);
    for (qsizetype i = 0; i < f.size();) {
        QChar c = f[i];
        QChar lc = c.toLower();
        qsizetype n = RunLength(f, i);
        // Quoted text is copied as it stands, up to the next quote of the same kind; an unclosed
        // quote runs to the end of the pattern.
        if (c == u'"' || c == u'\'') {
            qsizetype end = f.indexOf(c, i + 1);
            if (end < 0) end = f.size();
            out += f.mid(i + 1, end - i - 1);
            i = end + 1;
            continue;
        }
        // A's are matched before the letter tokens. "am/pm" and "a/p" copy the pattern's own
        // letters for the half of the day, so "AM/PM" at 14:00 gives "PM" from rest.mid(3, 2).
        // "ampm" uses the locale's words from fs, and a lone "a" is copied as text.
        if (lc == u'a') {
            QString rest = f.mid(i);
            bool pm = p.hour >= 12;
            if (rest.startsWith(QStringLiteral("am/pm"), Qt::CaseInsensitive)) {
                QString token = rest.mid(pm ? 3 : 0, 2);
                out += token;
                i += 5;
            } else if (rest.startsWith(QStringLiteral("a/p"), Qt::CaseInsensitive)) {
                out += rest[pm ? 2 : 0];
                i += 3;
            } else if (rest.startsWith(QStringLiteral("ampm"), Qt::CaseInsensitive)) {
                out += pm ? fs.TimePMString : fs.TimeAMString;
                i += 4;
            } else {
                out += c;
                ++i;
            }
            continue;
        }
        // Only these letters update last, so a separator between them, as in "h:mm", still leaves
        // last as h.
        if (lc.isLetter() && QStringLiteral("cdmyhnstz").contains(lc)) {
            // A run of one or two m right after an hour token means minutes: in "hh:mm" the m
            // becomes n, but "mmm" after h stays a month name.
            if (lc == u'm' && last == u'h' && n <= 2) lc = u'n';
            last = lc;
        }
        if (lc == u'c') {
            Format(out, fs.ShortDateFormat, p, dt, fs, depth + 1);
            // c adds the long time only when some time field is nonzero, so midnight prints the
            // date alone.
            if (p.hour || p.minute || p.second || p.msec) {
                out += u' ';
                Format(out, fs.LongTimeFormat, p, dt, fs, depth + 1);
            }
            i += 1;
        } else if (lc == u'd') {
            // Runs of d: 1-2 give the day number, 3 the short weekday, 4 the long weekday, 5 the
            // short date pattern and 6 the long one. A run longer than six is consumed six at a
            // time, so the rest starts a new token.
            n = std::min<qsizetype>(n, 6);
            if (n <= 2)
                out += Padded(p.day, static_cast<int>(n));
            else if (n == 3)
                out += fs.Locale.dayName(date.dayOfWeek(), QLocale::ShortFormat);
            else if (n == 4)
                out += fs.Locale.dayName(date.dayOfWeek(), QLocale::LongFormat);
            else
                Format(out, n == 5 ? fs.ShortDateFormat : fs.LongDateFormat, p, dt, fs, depth + 1);
            i += n;
        } else if (lc == u'm') {
            // Runs of m: 1-2 give the month number, 3 its short name and 4 its long name. Extra
            // letters start a new token.
            n = std::min<qsizetype>(n, 4);
            if (n <= 2)
                out += Padded(p.month, static_cast<int>(n));
            else
                out += fs.Locale.monthName(p.month, n == 3 ? QLocale::ShortFormat : QLocale::LongFormat);
            i += n;
        } else if (lc == u'n') {
            n = std::min<qsizetype>(n, 2);
            out += Padded(p.minute, static_cast<int>(n));
            i += n;
        } else if (lc == u'y') {
            // One or two y give year % 100 padded to two, so 2007 prints "07". Three or more give
            // four digits and consume the whole run.
            out += n <= 2 ? Padded(p.year % 100, 2) : Padded(p.year, 4);
            i += n;
        } else if (lc == u'h') {
            n = std::min<qsizetype>(n, 2);
            int h = p.hour;
            // On the 12-hour clock 0 maps to 12 and 13-23 map to 1-11, so 00:30 prints 12 and
            // 15:00 prints 3.
            if (twelve) {
                h %= 12;
                if (h == 0) h = 12;
            }
            out += Padded(h, static_cast<int>(n));
            i += n;
        } else if (lc == u's') {
            n = std::min<qsizetype>(n, 2);
            out += Padded(p.second, static_cast<int>(n));
            i += n;
        } else if (lc == u'z') {
            // A z run under three prints the milliseconds unpadded and consumes one letter. Three
            // or more pad to three and consume three.
            n = n >= 3 ? 3 : 1;
            out += Padded(p.msec, static_cast<int>(n));
            i += n;
        } else if (lc == u't') {
            // t gives the short time pattern and tt the long one.
            n = std::min<qsizetype>(n, 2);
            Format(out, n == 1 ? fs.ShortTimeFormat : fs.LongTimeFormat, p, dt, fs, depth + 1);
            i += n;
        } else if (c == u'/') {
            out += fs.DateSeparator;
            ++i;
        } else if (c == u':') {
            out += fs.TimeSeparator;
            ++i;
        } else {
            out += c;
            ++i;
        }
    }
}

// Reads the numbers of a date or time: digits (at most maxDigits) after
// optional blanks.
class Scanner {
public:
    explicit Scanner(const QString& s) : s_(s) {}
    void SkipBlanks() {
        while (i_ < s_.size() && s_[i_].isSpace()) ++i_;
    }
    // Reads up to maxDigits digits after blanks and reports their count through digits. With no
    // digits it returns false and out is 0, but the skipped blanks stay consumed.
    bool Number(int& out, int maxDigits, int* digits = nullptr) {
        SkipBlanks();
        int n = 0, v = 0;
        while (i_ < s_.size() && n < maxDigits && s_[i_] >= u'0' && s_[i_] <= u'9') {
            v = v * 10 + (s_[i_].unicode() - '0');
            ++i_;
            ++n;
        }
        if (digits) *digits = n;
        out = v;
        return n > 0;
    }
    bool Char(QChar c) {
        SkipBlanks();
        if (i_ < s_.size() && s_[i_] == c) {
            ++i_;
            return true;
        }
        return false;
    }
    // Matches w at the cursor ignoring case. An empty w never matches, so a locale with no AM text
    // falls through to the fixed words.
    bool Word(const QString& w) {
        SkipBlanks();
        if (!w.isEmpty() && s_.mid(i_, w.size()).compare(w, Qt::CaseInsensitive) == 0) {
            i_ += w.size();
            return true;
        }
        return false;
    }
    bool AtEnd() {
        SkipBlanks();
        return i_ >= s_.size();
    }
    qsizetype pos() const { return i_; }
    void set(qsizetype p) { i_ = p; }

private:
    const QString& s_;
    qsizetype i_ = 0;
};

// 'D', 'M' or 'Y': the first of the three in the short date format.
char DateOrder(const QString& format) {
    for (QChar c : format) {
        char u = static_cast<char>(c.toUpper().toLatin1());
        if (u == 'D' || u == 'M' || u == 'Y') return u;
        // E counts as year-first. A pattern with none of these letters is read month-first.
        if (u == 'E') return 'Y';
    }
    return 'M';
}

// A year written with three or more digits stands as it is; one or two digits are placed in the
// hundred years around now. With now 2024: 30 gives 2030; 74 gives 2074; 75 gives 2075, which is
// above 2074, so it becomes 1975.
int ExpandYear(int year, int digits) {
    if (digits > 2) return year;
    int now = QDate::currentDate().year();
    int y = now / 100 * 100 + year;
    if (y > now + 50) y -= 100;
    if (y <= now - 50) y += 100;
    return y;
}

// Reads two or three numbers joined by the date separator and assigns them by the order of the
// short date pattern. With two numbers the year is the current one, and a year-first pattern reads
// them month-first.
bool ScanDate(Scanner& in, const TFormatSettings& fs, TDateTime& out) {
    int v[3] = {0, 0, 0}, digits[3] = {0, 0, 0};
    int count = 0;
    if (!in.Number(v[0], 4, &digits[0])) return false;
    count = 1;
    while (count < 3) {
        qsizetype back = in.pos();
        if (!in.Char(fs.DateSeparator)) break;
        if (!in.Number(v[count], 4, &digits[count])) {
            in.set(back);
            // A trailing separator ("1.3.") is allowed.
            in.Char(fs.DateSeparator);
            break;
        }
        ++count;
    }
    // A single number is never a date.
    if (count < 2) return false;
    char order = DateOrder(fs.ShortDateFormat);
    int y, m, d, yDigits = 4;
    if (count == 2) {
        y = QDate::currentDate().year();
        if (order == 'D') {
            d = v[0];
            m = v[1];
        } else {
            m = v[0];
            d = v[1];
        }
    } else if (order == 'Y') {
        y = v[0], m = v[1], d = v[2], yDigits = digits[0];
    } else if (order == 'D') {
        d = v[0], m = v[1], y = v[2], yDigits = digits[2];
    } else {
        m = v[0], d = v[1], y = v[2], yDigits = digits[2];
    }
    y = ExpandYear(y, yDigits);
    // No range check of month or day happens before this, so EncodeDate's verdict on the parts is
    // the result.
    return rillog::EncodeDate(y, m, d, out);
}

// Accepts h:mm, h:mm:ss and h:mm:ss plus milliseconds, using the locale's separators, each
// followed by an optional AM/PM word. A bare hour counts only with such a word, so "9" fails but
// "9 pm" gives 21:00.
bool ScanTime(Scanner& in, const TFormatSettings& fs, TDateTime& out) {
    int h = 0, mi = 0, s = 0, ms = 0;
    if (!in.Number(h, 2)) return false;
    bool minutes = false;
    if (in.Char(fs.TimeSeparator)) {
        if (!in.Number(mi, 2)) return false;
        minutes = true;
        if (in.Char(fs.TimeSeparator)) {
            if (!in.Number(s, 2)) return false;
            if (in.Char(fs.DecimalSeparator) && !in.Number(ms, 3)) return false;
        }
    }
    // The locale's word is tried before the short English ones, and "am" before "a". PM is looked
    // for only when no AM word is found.
    bool am = in.Word(fs.TimeAMString) || in.Word(QStringLiteral("am")) || in.Word(QStringLiteral("a"));
    bool pm = !am && (in.Word(fs.TimePMString) || in.Word(QStringLiteral("pm")) || in.Word(QStringLiteral("p")));
    if (!minutes && !am && !pm) return false;
    if (am || pm) {
        if (h < 1 || h > 12) return false;
        // 12 is mapped to 0 before PM adds 12, so 12 AM is hour 0 and 12 PM is hour 12.
        if (h == 12) h = 0;
        if (pm) h += 12;
    }
    // Milliseconds need no check, since three digits cannot exceed 999.
    if (h > 23 || mi > 59 || s > 59) return false;
    out = rillog::EncodeTime(h, mi, s, ms);
    return true;
}

}  // namespace

// Rewrites a Qt pattern into the letter syntax Format reads: M becomes m, Qt's minute m becomes n,
// H becomes h, and quoted text gets double quotes. AP or ap becomes ampm, time-zone letters are
// dropped, and the locale's separator becomes placeholder so it follows fs at print time.
// simplified() collapses blanks, including the gap a dropped t leaves.
QString DelphiPattern(const QString& qt, QChar separator, QChar placeholder) {
    QString out;
    for (qsizetype i = 0; i < qt.size();) {
        QChar c = qt[i];
        qsizetype n = 1;
        while (i + n < qt.size() && qt[i + n] == c) ++n;
        if (c == u'\'') {
            qsizetype end = qt.indexOf(u'\'', i + 1);
            if (end == i + 1) {  // '' is one quote
                out += QStringLiteral("\"'\"");
                i += 2;
                continue;
            }
            if (end < 0) end = qt.size();
            out += u'"' + qt.mid(i + 1, end - i - 1) + u'"';
            i = end + 1;
            continue;
        }
        if (c == u'd') out += QString(n, u'd');
        else if (c == u'M') out += QString(n, u'm');
        else if (c == u'y') out += n <= 2 ? QStringLiteral("yy") : QStringLiteral("yyyy");
        else if (c == u'h' || c == u'H') out += QString(std::min<qsizetype>(n, 2), u'h');
        else if (c == u'm') out += QString(std::min<qsizetype>(n, 2), u'n');
        else if (c == u's') out += QString(std::min<qsizetype>(n, 2), u's');
        else if (c == u'z') out += n >= 3 ? QStringLiteral("zzz") : QStringLiteral("z");
        else if (c == u'a' || c == u'A') {
            out += QStringLiteral("ampm");
            // Qt's ap is two letters, so the p is consumed with the a and not copied as text.
            if (i + n < qt.size() && (qt[i + n] == u'p' || qt[i + n] == u'P')) ++n;
        } else if (c == u't') {
            // time zone: not part of a logged time
        } else if (c == separator && !c.isSpace()) out += QString(n, placeholder);
        else out += QString(n, c);
        i += n;
    }
    return out.simplified();
}

// Each separator is the first non-letter, non-blank character outside quotes in the short pattern,
// with / or : when there is none. Example: "dd.MM.yyyy" gives '.' and becomes "dd/mm/yyyy".
TFormatSettings FormatSettingsFromLocale(const QLocale& locale) {
    auto firstSeparator = [](const QString& pattern, QChar fallback) {
        bool quoted = false;
        for (QChar c : pattern) {
            if (c == u'\'') quoted = !quoted;
            else if (!quoted && !c.isLetter() && !c.isSpace()) return c;
        }
        return fallback;
    };
    TFormatSettings fs;
    QString shortDate = locale.dateFormat(QLocale::ShortFormat);
    QString shortTime = locale.timeFormat(QLocale::ShortFormat);
    fs.DateSeparator = firstSeparator(shortDate, u'/');
    fs.TimeSeparator = firstSeparator(shortTime, u':');
    fs.ShortDateFormat = DelphiPattern(shortDate, fs.DateSeparator, u'/');
    fs.LongDateFormat = DelphiPattern(locale.dateFormat(QLocale::LongFormat), fs.DateSeparator, u'/');
    fs.ShortTimeFormat = DelphiPattern(shortTime, fs.TimeSeparator, u':');
    fs.LongTimeFormat = DelphiPattern(locale.timeFormat(QLocale::LongFormat), fs.TimeSeparator, u':');
    QString point = locale.decimalPoint();
    // Only the first character of the locale's decimal point is kept; an empty one falls back to
    // '.'.
    fs.DecimalSeparator = point.isEmpty() ? QChar(u'.') : point[0];
    fs.TimeAMString = locale.amText();
    fs.TimePMString = locale.pmText();
    fs.Locale = locale;
    return fs;
}

// Adds the time to the day number from EncodeDate as a fraction of 86,400,000 ms, so 12:00 adds
// 0.5. An invalid time adds nothing, which makes a date alone midnight.
TDateTime ToDateTime(const QDate& date, const QTime& time) {
    TDateTime d = 0;
    rillog::EncodeDate(date.year(), date.month(), date.day(), d);
    return d + (time.isValid() ? time.msecsSinceStartOfDay() / 86400000.0 : 0.0);
}

QDate ToQDate(TDateTime dt) {
    rillog::DateParts p = rillog::DecodeDateTime(dt);
    return QDate(p.year, p.month, p.day);
}

QTime ToQTime(TDateTime dt) {
    rillog::DateParts p = rillog::DecodeDateTime(dt);
    return QTime(p.hour, p.minute, p.second, p.msec);
}

TDateTime Now() {
    QDateTime now = QDateTime::currentDateTime();
    return ToDateTime(now.date(), now.time());
}

TDateTime Date() { return ToDateTime(QDate::currentDate()); }

// An empty format means "c": the short date, plus the time when it is not midnight.
QString FormatDateTime(const QString& format, TDateTime dt, const TFormatSettings& fs) {
    QString out;
    Format(out, format.isEmpty() ? QStringLiteral("c") : format, rillog::DecodeDateTime(dt), dt, fs, 0);
    return out;
}

QString DateToStr(TDateTime dt, const TFormatSettings& fs) { return FormatDateTime(QStringLiteral("ddddd"), dt, fs); }
QString TimeToStr(TDateTime dt, const TFormatSettings& fs) { return FormatDateTime(QStringLiteral("tt"), dt, fs); }
QString DateTimeToStr(TDateTime dt, const TFormatSettings& fs) { return FormatDateTime(QStringLiteral("c"), dt, fs); }

bool TryStrToDate(const QString& text, const TFormatSettings& fs, TDateTime& out) {
    Scanner in(text);
    TDateTime d;
    if (!ScanDate(in, fs, d) || !in.AtEnd()) return false;
    out = d;
    return true;
}

bool TryStrToTime(const QString& text, const TFormatSettings& fs, TDateTime& out) {
    Scanner in(text);
    TDateTime t;
    if (!ScanTime(in, fs, t) || !in.AtEnd()) return false;
    out = t;
    return true;
}

// The time after the date is optional, and a date alone gives midnight. Any text left after the
// time fails the parse.
bool TryStrToDateTime(const QString& text, const TFormatSettings& fs, TDateTime& out) {
    Scanner in(text);
    TDateTime d, t = 0;
    if (!ScanDate(in, fs, d)) return false;
    if (!in.AtEnd() && !ScanTime(in, fs, t)) return false;
    if (!in.AtEnd()) return false;
    out = d + t;
    return true;
}

TDateTime StrToDate(const QString& text, const TFormatSettings& fs) {
    TDateTime d;
    if (!TryStrToDate(text, fs, d)) throw ConvertError(QStringLiteral("'%1' is not a valid date").arg(text));
    return d;
}

TDateTime StrToTime(const QString& text, const TFormatSettings& fs) {
    TDateTime t;
    if (!TryStrToTime(text, fs, t)) throw ConvertError(QStringLiteral("'%1' is not a valid time").arg(text));
    return t;
}

TDateTime StrToDateTime(const QString& text, const TFormatSettings& fs) {
    TDateTime d;
    if (!TryStrToDateTime(text, fs, d))
        throw ConvertError(QStringLiteral("'%1' is not a valid date and time").arg(text));
    return d;
}

// FormatGeneral writes '.', which is swapped for the locale's separator, so 1.5 prints "1,5" under
// ','.
QString FloatToStr(double value, const TFormatSettings& fs) {
    QString s = QString::fromStdString(rillog::FormatGeneral(value));
    if (fs.DecimalSeparator != u'.') s.replace(u'.', fs.DecimalSeparator);
    return s;
}

bool TryStrToFloat(const QString& text, const TFormatSettings& fs, double& out) {
    QString s = text;
    if (fs.DecimalSeparator != u'.') {
        // Under a separator other than '.', a '.' is refused rather than read: "1.5" fails and
        // "1,5" parses as 1.5.
        if (s.contains(u'.')) return false;
        s.replace(fs.DecimalSeparator, u'.');
    }
    return rillog::ParseNumber(s.toStdString(), out);
}

double StrToFloat(const QString& text, const TFormatSettings& fs) {
    double value = 0;
    if (!TryStrToFloat(text, fs, value))
        throw ConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
    return value;
}

// Blanks around the number are trimmed. toInt reads base 10 and reports failure on overflow, which
// throws here.
int StrToInt(const QString& text) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok) throw ConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return value;
}

// precision and digits pass to FormatFixed unchanged; only the decimal point is localised
// afterwards.
QString FloatToStrF(double value, int precision, int digits, const TFormatSettings& fs) {
    QString s = QString::fromStdString(rillog::FormatFixed(value, precision, digits));
    if (fs.DecimalSeparator != u'.') s.replace(u'.', fs.DecimalSeparator);
    return s;
}

}  // namespace faldmark
