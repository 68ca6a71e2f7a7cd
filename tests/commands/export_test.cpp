// The data export: the rows of the time grid, the chosen columns in library
// order, empty cells where a series has no value, the number format, and
// the intervals refused before anything is written.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "commands/export.h"
#include "platform/error.h"
#include "sitefixture.h"

using namespace faldmark;
using namespace faldmark::test;

namespace {

// Reads the whole file once, hands the text back through whole when asked so a test can look at
// its last characters, then splits it at each '\n'. getline yields no empty piece after a final
// newline, so "a\nb\n" gives two lines. A file that cannot be opened gives no lines.
std::vector<std::string> Lines(const std::string& path, std::string* whole = nullptr) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    if (whole) *whole = ss.str();
    std::vector<std::string> lines;
    std::istringstream text(ss.str());
    for (std::string line; std::getline(text, line);) lines.push_back(line);
    return lines;
}

// Two days from 1 March 2025 of H1A (the hour), H1B (missing at 01:00) and
// H1C (a constant).
void WriteTwoDays(SiteFixture& f) {
    f.WriteSiteIni("", {"House 1 (H1)"});
    // Each day has 96 rows, four to an hour, so r / 4 % 24 is the hour of row r: row 5 is 01:15,
    // hour 1. Series 1 is blank for all four rows of hour 1, which makes its 01:00 cell empty in
    // an hourly export.
    f.WriteCsv({"H1A", "H1B", "H1C"}, Day(2025, 3, 1), 96 * 2, [](size_t s, int r) -> std::string {
        const int hour = r / 4 % 24;
        if (s == 0) return std::to_string(hour);
        if (s == 1) return hour == 1 ? "" : "12.5";
        return "-0.25";
    });
}

// The request covers the single day of 1 March at hourly rows. The interval is text, in seconds,
// because ExportInterval parses it. The export folder does not yet exist in the fixture's
// temporary folder.
TExportRequest Request(const SiteFixture& f, std::vector<int> series) {
    TExportRequest r;
    r.Series = std::move(series);
    r.StartDate = r.EndDate = Day(2025, 3, 1);
    r.Interval = QStringLiteral("3600");
    r.SiteName = QStringLiteral("farm");
    r.Directory = Q(f.dir.path() + "export");
    r.FileName = QStringLiteral("farm.CSV");
    return r;
}

}  // namespace

TEST(Export, ChosenSeriesInLibraryOrderOnTheGridWithTheSiteColumn) {
    SiteFixture f;
    WriteTwoDays(f);
    TSite& site = f.Open();
    TMyLogMgr& log = *site.LogMgr;
    const int a = log.IndexOfName(QStringLiteral("H1A")), b = log.IndexOfName(QStringLiteral("H1B"));
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    // The indices are given in the reverse of the expected column order. The checks below expect
    // the smaller index first, whatever order was passed.
    TExportRequest request = Request(f, {b, a});  // ticked out of order
    request.SiteColumn = true;
    std::vector<int> progress;
    const QString path = ExportData(log, request, IsoFormats(), [&](int p) { progress.push_back(p); });
    EXPECT_EQ(path.toStdString(), f.dir.path() + "export/farm.CSV");  // the folder is made

    std::string whole;
    const auto lines = Lines(path.toStdString(), &whole);
    // One day at an hour: 00:00 to 23:00, the day after excluded.
    ASSERT_EQ(lines.size(), 25u);
    // Which of H1A and H1B the log numbers first is not fixed here, so the heading is built from
    // min and max, and the row checks branch on a < b.
    const std::string header = "DATE,TIME,SITE," + log.SeriesName(std::min(a, b)).toStdString() + "," +
                               log.SeriesName(std::max(a, b)).toStdString();
    EXPECT_EQ(lines[0], header);
    EXPECT_EQ(lines[1], a < b ? "2025-03-01,00:00:00,farm,0,12.5" : "2025-03-01,00:00:00,farm,12.5,0");
    EXPECT_EQ(lines[2], a < b ? "2025-03-01,01:00:00,farm,1," : "2025-03-01,01:00:00,farm,,1");
    EXPECT_EQ(lines[24].substr(0, 20), "2025-03-01,23:00:00,");
    EXPECT_EQ(whole.back(), '\n');
    // The file ends with one newline, with no empty line after the last row.
    EXPECT_NE(whole.substr(whole.size() - 2), "\n\n");
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.front(), 0);
    EXPECT_EQ(progress.back(), 100);
    // Progress runs from 0 to 100 and never goes back.
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
}

TEST(Export, WithNoSeriesTickedOnlyTheDateAndTimeColumnsAreWritten) {
    SiteFixture f;
    WriteTwoDays(f);
    TSite& site = f.Open();
    TExportRequest request = Request(f, {});
    request.EndDate = Day(2025, 3, 2);
    const auto lines = Lines(ExportData(*site.LogMgr, request, IsoFormats()).toStdString());
    // Two days at an hour: one heading and 2 × 24 rows, each with only its date and time.
    ASSERT_EQ(lines.size(), 49u);
    EXPECT_EQ(lines[0], "DATE,TIME");
    EXPECT_EQ(lines[48], "2025-03-02,23:00:00");
}

TEST(Export, NumbersInTheGeneralFormatWithAPointAndDatesAndTimesInTheFormatsGiven) {
    SiteFixture f;
    f.WriteSiteIni("", {"House 1 (H1)"});
    const std::vector<std::string> texts = {"0.1", "0.00001234", "1E20", "123456789012345678", "-0.333333333333333333",
                                            "2.5E-7", "0"};
    std::vector<std::string> names;
    for (size_t i = 0; i < texts.size(); ++i) names.push_back("H1V" + std::to_string(i));
    f.WriteCsv(names, Day(2025, 3, 1), 96, [&](size_t s, int) { return texts[s]; });
    TSite& site = f.Open();
    TMyLogMgr& log = *site.LogMgr;
    std::vector<int> all;
    for (int i = 0; i < log.GetWidth(); ++i) all.push_back(i);
    TExportRequest request = Request(f, all);
    // 43200 seconds is twelve hours, so the one day gives rows at 00:00 and 12:00: three lines
    // with the heading.
    request.Interval = QStringLiteral("43200");
    // The cells are what the program's one number formatter writes, with
    // "." whatever the formats: a "," would split a field in two.
    QStringList values;
    for (int i = 0; i < log.GetWidth(); ++i) {
        double value = 0;
        // Each series name is "H1V" followed by its position in texts, so mid(3) finds the text of
        // series i even if the log orders the series differently from names.
        const std::string& text = texts[std::stoul(log.SeriesName(i).mid(3).toStdString())];
        ASSERT_TRUE(TryStrToFloat(QString::fromStdString(text), IsoFormats(), value));
        // The expected cells come from FloatToStr with IsoFormats for every locale below. Only the
        // date and time are expected to change with the locale.
        values << FloatToStr(value, IsoFormats());
    }
    const struct {
        QLocale locale;
        const char *date, *midnight, *noon;
    } cases[] = {
        {QLocale(QLocale::German, QLocale::Germany), "01.03.25", "00:00:00", "12:00:00"},
        {QLocale(QLocale::Danish, QLocale::Denmark), "01.03.2025", "00.00.00", "12.00.00"},
        {QLocale(QLocale::English, QLocale::UnitedKingdom), "01/03/2025", "00:00:00", "12:00:00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale.name().toStdString());
        const TFormatSettings fs = FormatSettingsFromLocale(c.locale);
        const auto lines = Lines(ExportData(log, request, fs).toStdString());
        ASSERT_EQ(lines.size(), 3u);
        const QString date = QString::fromLatin1(c.date);
        EXPECT_EQ(lines[1], (QStringList{date, QLatin1String(c.midnight)} + values).join(u',').toStdString());
        // The 9 characters after the date are the comma and an eight-character time such as
        // "12:00:00".
        EXPECT_EQ(lines[2].substr(0, std::strlen(c.date) + 9), std::string(c.date) + "," + c.noon);
        EXPECT_NE(lines[1].find(",0.1,"), std::string::npos);
        EXPECT_NE(lines[1].find("1E20"), std::string::npos);
    }
}

TEST(Export, AnIntervalThatIsNotAWholeNumberOfSecondsWritesNothing) {
    SiteFixture f;
    WriteTwoDays(f);
    TSite& site = f.Open();
    // A file already in place must still hold its one line after each refused interval. This shows
    // the refusal comes before the file is opened for writing.
    f.dir.Write("export/farm.CSV", "older file\n");
    for (const char* interval : {"1.5", "", "15 min", "0", "-900"}) {
        SCOPED_TRACE(interval);
        TExportRequest request = Request(f, {0});
        request.Interval = QString::fromLatin1(interval);
        EXPECT_THROW(ExportData(*site.LogMgr, request, IsoFormats()), Error);
        EXPECT_EQ(Lines(f.dir.path() + "export/farm.CSV"), std::vector<std::string>{"older file"});
    }
    EXPECT_THROW(ExportInterval(QStringLiteral("1.5")), ConvertError);
    // Blanks around the number are trimmed before it is read.
    EXPECT_EQ(ExportInterval(QStringLiteral(" 900 ")), 900);
}

TEST(Export, EveryRowsDateAndTimeAreWhatTheFormatsWriteForIt) {
    // The export formats each day's date and each time of day once; formats
    // that mix the two, name days and months or count twelve hours must
    // still give every row what DateToStr and TimeToStr give for it.
    SiteFixture f;
    WriteTwoDays(f);
    TSite& site = f.Open();
    struct Case {
        const char* shortDate;
        const char* longTime;
    };
    const Case cases[] = {
        {"yyyy-mm-dd", "hh:nn:ss"},
        {"dd/mm/yy", "h:nn:ss ampm"},
        {"ddd d mmm yyyy", "hh.nn"},
        {"dd/mm/yyyy hh", "nn:ss"},      // the hour in the date
        {"yyyy-mm-dd", "ddd hh:nn:ss"},  // the day in the time
        {"c", "t"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.shortDate) + " | " + c.longTime);
        TFormatSettings fs = IsoFormats();
        fs.ShortDateFormat = QString::fromLatin1(c.shortDate);
        fs.LongTimeFormat = QString::fromLatin1(c.longTime);
        fs.ShortTimeFormat = QStringLiteral("hh:nn");
        TExportRequest request = Request(f, {});
        request.EndDate = Day(2025, 3, 2);
        request.Interval = QStringLiteral("2700");  // 45 minutes: the times of day differ from day to day
        const auto lines = Lines(ExportData(*site.LogMgr, request, fs).toStdString());
        // 86400 / 2700 = 32 rows a day, two days, and the heading.
        ASSERT_EQ(lines.size(), 1u + 2 * 32);
        for (size_t r = 1; r < lines.size(); ++r) {
            // The time of row r is found as a fraction of a day from 1 March: row 33 is 32 × 2700
            // s = 86400 s, so it falls at 2 March 00:00.
            const TDateTime t = Day(2025, 3, 1) + static_cast<double>(r - 1) * 2700 / 86400;
            EXPECT_EQ(lines[r], (DateToStr(t, fs) + u',' + TimeToStr(t, fs)).toStdString()) << "row " << r;
        }
    }
}
