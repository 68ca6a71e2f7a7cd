// Dates in the program's formats: Delphi-style patterns, the user's locale
// turned into them, reading dates back, and the switch to ISO and back.
#include "platform/datetime.h"

#include <gtest/gtest.h>

#include "platform/error.h"
#include "platform/formats.h"
#include "qtprint.h"

using namespace faldmark;

namespace {

// Only these fields are set. Everything else keeps the record's defaults, which are the ISO
// formats.
TFormatSettings British() {
    TFormatSettings fs;
    fs.ShortDateFormat = "dd/mm/yyyy";
    fs.DateSeparator = u'/';
    fs.LongTimeFormat = "hh:nn:ss";
    fs.Locale = QLocale(QLocale::English, QLocale::UnitedKingdom);
    return fs;
}

// Time defaults to midnight, so At(y, m, d) is a whole day number.
TDateTime At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    return ToDateTime(QDate(y, mo, d), QTime(h, mi, s));
}

}  // namespace

// TDateTime counts days from 1899-12-30 as 0 and holds the time of day as a fraction. For example,
// 45717.5 is 2025-03-01 at noon and .75 is 18:00. Date() has no fraction.
TEST(DateTime, ConvertsWithQtKeepingTheWallClock) {
    EXPECT_EQ(ToDateTime(QDate(1899, 12, 30)), 0.0);
    EXPECT_EQ(ToDateTime(QDate(2025, 3, 1), QTime(12, 0)), 45717.5);
    EXPECT_EQ(ToQDate(45717.75), QDate(2025, 3, 1));
    EXPECT_EQ(ToQTime(45717.75), QTime(18, 0));
    EXPECT_EQ(Date(), ToDateTime(QDate::currentDate()));
}

TEST(DateTime, FormatsDelphiStylePatterns) {
    TFormatSettings iso;  // the record's defaults are the ISO formats
    TFormatSettings uk = British();
    // A day has 86400 seconds, so 0.007/86400 adds 7 ms for the zzz field.
    TDateTime t = At(2025, 3, 1, 14, 5, 9) + 0.007 / 86400;  // 7 ms
    struct Case {
        const char* format;
        // A reference to the local iso or uk record, both of which live for the whole test.
        const TFormatSettings& fs;
        const char* expected;
    } cases[] = {
        {"yyyy-mm-dd hh:mm:ss", iso, "2025-03-01 14:05:09"},  // mm after hh is minutes
        {"dd/mm/yy", iso, "01-03-25"},                         // "/" is the date separator
        {"dd/mm/yy", uk, "01/03/25"},
        {"d/m h:n:s.zzz", uk, "1/3 14:5:9.007"},
        {"h:nn am/pm", iso, "2:05 pm"},
        {"hh:nn AMPM", iso, "02:05 PM"},
        {"ddd d mmm", uk, "Sat 1 Mar"},
        {"dddd mmmm", uk, "Saturday March"},
        {"'day' d \"of\" m", iso, "day 1 of 3"},
        {"c", uk, "01/03/2025 14:05:09"},
        {"ddddd t", iso, "2025-03-01 14:05"},
    };
    // The cases show "mm" as month except after "hh", where it is minutes, and "/" printed as the
    // record's DateSeparator. Quoted text is copied, "c" gives short date plus long time, and
    // "ddddd t" gives short date plus short time.
    for (const Case& c : cases) EXPECT_EQ(FormatDateTime(c.format, t, c.fs), QString(c.expected)) << c.format;
    // With the time exactly midnight, DateTimeToStr prints the date alone.
    EXPECT_EQ(DateTimeToStr(At(2025, 3, 1), uk), QStringLiteral("01/03/2025"));  // no time at midnight
}

// Day and month are read in the order of ShortDateFormat: uk reads 01/03 as 1 March, us as 3
// January. Leading and trailing spaces and single digits are accepted. A missing year means the
// current one. A wrong separator, an impossible day, trailing text or empty input all fail.
TEST(DateTime, ReadsDatesInTheOrderOfTheShortDateFormat) {
    TFormatSettings iso, uk = British(), us = British();
    us.ShortDateFormat = "m/d/yyyy";
    int year = QDate::currentDate().year();
    struct Case {
        const char* text;
        const TFormatSettings& fs;
        // -1 can stand for failure because every valid date in the table lies after 1899-12-30 and
        // so is positive.
        TDateTime expected;  // -1: not a date
    } cases[] = {
        {"2025-03-01", iso, At(2025, 3, 1)},
        {" 2025-3-1 ", iso, At(2025, 3, 1)},
        {"01/03/2025", uk, At(2025, 3, 1)},
        {"01/03/2025", us, At(2025, 1, 3)},
        {"1/3/25", uk, At(2025, 3, 1)},
        {"1/3", uk, At(year, 3, 1)},
        {"01/03/2025", iso, -1},
        {"2025-02-30", iso, -1},
        {"2025-03-01x", iso, -1},
        {"", iso, -1},
    };
    for (const Case& c : cases) {
        // d is preset so the table's -1 is never confused with an untouched result.
        TDateTime d = -1;
        bool ok = TryStrToDate(c.text, c.fs, d);
        EXPECT_EQ(ok, c.expected >= 0) << c.text;
        if (ok) {
            EXPECT_EQ(d, c.expected) << c.text;
        }
    }
    // Two-digit years fall within fifty years of now.
    TDateTime d;
    // The year 60 years ahead is written with two digits and read back 100 years earlier. For
    // example, in 2025: (2025+60)%100 = 85, "1/1/85" gives 1985 = 2025+60-100. The arg width 2
    // with '0' fill keeps e.g. 5 as "05".
    ASSERT_TRUE(TryStrToDate(QStringLiteral("1/1/%1").arg((year + 60) % 100, 2, 10, QChar('0')), uk, d));
    EXPECT_EQ(ToQDate(d).year(), year + 60 - 100);

    // A time after the date is read too; "2:05:09 pm" becomes 14:05:09.
    EXPECT_EQ(StrToDateTime("2025-03-01 14:05", iso), At(2025, 3, 1, 14, 5));
    EXPECT_EQ(StrToDateTime("01/03/2025 2:05:09 pm", uk), At(2025, 3, 1, 14, 5, 9));
    // A time alone lands on day 0, 1899-12-30.
    EXPECT_EQ(StrToTime("14:05:09", iso), At(1899, 12, 30, 14, 5, 9));
    EXPECT_THROW(StrToTime("25:00", iso), ConvertError);
    try {
        StrToDate("32/01/2025", uk);
        ADD_FAILURE();
    } catch (const ConvertError& e) {
        // The message quotes the input text as given.
        EXPECT_EQ(e.Message(), QStringLiteral("'32/01/2025' is not a valid date"));
    }
}

// A Qt pattern becomes a Delphi one. The separator given second is written as the third, MM
// becomes mm, minutes mm become nn, AP becomes ampm, t is dropped with its space, and
// single-quoted text becomes double-quoted.
TEST(DateTime, TheUsersLocaleBecomesDelphiStylePatterns) {
    EXPECT_EQ(DelphiPattern("dd.MM.yyyy", u'.', u'/'), QStringLiteral("dd/mm/yyyy"));
    EXPECT_EQ(DelphiPattern("M/d/yy", u'/', u'/'), QStringLiteral("m/d/yy"));
    EXPECT_EQ(DelphiPattern("h:mm AP", u':', u':'), QStringLiteral("h:nn ampm"));
    EXPECT_EQ(DelphiPattern("HH:mm:ss t", u':', u':'), QStringLiteral("hh:nn:ss"));
    EXPECT_EQ(DelphiPattern("d 'de' MMMM", u'/', u'/'), QStringLiteral("d \"de\" mmmm"));

    // Separators come from the German locale. Numbers then print with ',' and read only with ',';
    // "2.5" is refused.
    TFormatSettings de = FormatSettingsFromLocale(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(de.DateSeparator, QChar(u'.'));
    EXPECT_EQ(de.DecimalSeparator, QChar(u','));
    // Only day and month are compared, so the check does not depend on how many year digits the
    // German short format has.
    EXPECT_EQ(FormatDateTime(de.ShortDateFormat, At(2025, 3, 1), de).left(6), QStringLiteral("01.03."));
    EXPECT_EQ(FloatToStr(2.5, de), QStringLiteral("2,5"));
    double v;
    EXPECT_TRUE(TryStrToFloat("2,5", de, v));
    EXPECT_EQ(v, 2.5);
    EXPECT_FALSE(TryStrToFloat("2.5", de, v));
}

// SwitchToISO swaps patterns and separators for ISO ones but keeps the user's Locale for day and
// month names. RestoreLocale(false) undoes the switch only while ISO formatting is off;
// RestoreLocale(true) undoes it regardless. The formats are global, so the order of calls here
// matters.
TEST(Formats, SwitchToIsoAndBackFollowsTheIsoFormattingSetting) {
    InitFormats(QLocale(QLocale::German, QLocale::Germany));
    const TFormatSettings locale = Formats();
    EXPECT_EQ(locale.DecimalSeparator, QChar(u','));
    SwitchToISO();
    EXPECT_EQ(Formats().ShortDateFormat, QStringLiteral("yyyy-mm-dd"));
    EXPECT_EQ(Formats().ShortTimeFormat, QStringLiteral("hh:mm"));
    EXPECT_EQ(Formats().LongTimeFormat, QStringLiteral("hh:mm:ss"));
    EXPECT_EQ(Formats().DecimalSeparator, QChar(u'.'));
    EXPECT_EQ(Formats().DateSeparator, QChar(u'-'));
    EXPECT_EQ(Formats().Locale, locale.Locale);  // names stay the user's

    SetISOFormatting(true);
    RestoreLocale(false);  // the setting keeps ISO on screen
    EXPECT_TRUE(FormatsSwitched());
    RestoreLocale(true);  // program end restores anyway
    EXPECT_FALSE(FormatsSwitched());
    EXPECT_EQ(Formats().ShortDateFormat, locale.ShortDateFormat);
    EXPECT_EQ(Formats().DecimalSeparator, QChar(u','));
    SetISOFormatting(false);
    SwitchToISO();
    RestoreLocale(false);
    EXPECT_EQ(Formats().DecimalSeparator, QChar(u','));
    RestoreLocale(false);  // not switched: nothing happens
    EXPECT_EQ(Formats().ShortDateFormat, locale.ShortDateFormat);
}

// ScreenFormats and ScreenDateEditFormat follow only the ISO formatting setting: the German ones
// (short year) when off, ISO when on, whether or not SwitchToISO is in effect. The date-edit
// format is in Qt's pattern letters.
TEST(Formats, TheScreenShowsTheUsersFormatsUnlessIsoFormattingIsOn) {
    // Whatever is switched on at the moment: a chart open (locale) or not.
    InitFormats(QLocale(QLocale::German, QLocale::Germany));
    for (bool switched : {true, false}) {
        SCOPED_TRACE(switched);
        if (switched) SwitchToISO();
        EXPECT_EQ(ScreenFormats().DecimalSeparator, QChar(u','));
        EXPECT_EQ(DateToStr(At(2026, 10, 17), ScreenFormats()), QStringLiteral("17.10.26"));
        EXPECT_EQ(ScreenDateEditFormat(), QStringLiteral("dd.MM.yy"));
        SetISOFormatting(true);
        EXPECT_EQ(ScreenFormats().DecimalSeparator, QChar(u'.'));
        EXPECT_EQ(DateToStr(At(2026, 10, 17), ScreenFormats()), QStringLiteral("2026-10-17"));
        EXPECT_EQ(ScreenDateEditFormat(), QStringLiteral("yyyy-MM-dd"));
        SetISOFormatting(false);
        EXPECT_EQ(FormatsSwitched(), switched) << "asking changes nothing in effect";
        // Restoring at the end of each pass lets the second pass start unswitched.
        RestoreLocale(true);
    }
    // The user's locale is the program's default one.
    QLocale::setDefault(QLocale(QLocale::Dutch, QLocale::Netherlands));
    // Without an argument InitFormats takes Qt's default locale. The default and the formats are
    // reset afterwards so later tests start from the C locale.
    InitFormats();
    EXPECT_EQ(LocaleFormats().DecimalSeparator, QChar(u','));
    EXPECT_EQ(DateToStr(At(2026, 10, 17), LocaleFormats()), QStringLiteral("17-10-2026"));
    QLocale::setDefault(QLocale::system());
    InitFormats(QLocale::c());
}

// LocalNumbers turns '.' into the decimal separator only with a digit on both sides. So "v1.2"
// changes, while ".5", "3." and "a.b" do not. With default settings nothing changes, and
// IsoNumbers reverses the change.
TEST(Formats, NumbersChangeOnlyTheSeparatorBetweenDigits) {
    TFormatSettings comma;
    comma.DecimalSeparator = u',';
    const struct {
        const char *text, *local;
    } cases[] = {
        {"31.0 C", "31,0 C"},      {"-0.25", "-0,25"},         {"1.2346E+05", "1,2346E+05"},
        {"N/A", "N/A"},            {"20650", "20650"},         {"", ""},
        {"2.5 kg/d.", "2,5 kg/d."}, {"v1.2 ok", "v1,2 ok"},     {"a.b 3.", "a.b 3."},
        {".5", ".5"},              {"12.5m3", "12,5m3"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LocalNumbers(QString::fromUtf8(c.text), comma).toStdString(), c.local) << c.text;
        EXPECT_EQ(LocalNumbers(QString::fromUtf8(c.text), TFormatSettings()).toStdString(), c.text);
        if (!QString::fromUtf8(c.text).contains(u',')) {
            EXPECT_EQ(IsoNumbers(QString::fromUtf8(c.local), comma).toStdString(), c.text) << c.local;
        }
    }
    // A typed number back with ".": the user's separator between digits only.
    EXPECT_EQ(IsoNumbers(QStringLiteral("1,5 and 2,"), comma), QStringLiteral("1.5 and 2,"));
}

// The C locale gives the ISO date, time and decimal formats as the user's own.
TEST(Formats, TheCLocalesUserHasTheIsoFormats) {
    InitFormats(QLocale::c());
    EXPECT_EQ(DateToStr(At(2025, 3, 1), LocaleFormats()), QStringLiteral("2025-03-01"));
    EXPECT_EQ(TimeToStr(At(2025, 3, 1, 14, 5, 9), LocaleFormats()), QStringLiteral("14:05:09"));
    EXPECT_EQ(LocaleFormats().DecimalSeparator, QChar(u'.'));
    EXPECT_EQ(ScreenDateEditFormat(), QStringLiteral("yyyy-MM-dd"));
}
