// faldmark-cli chart on a small site: the series as CSV over the days asked
// for, the group drawn into PNG, PDF and SVG files without a display, and
// the refusals.
#include <gtest/gtest.h>

#include <QImage>
#include <cstdio>
#include <cstdlib>
#include <QString>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "clirun.h"
#include "shellrun.h"
#include "tempdir.h"

namespace {

// House 1 (H1) logs H1T every quarter hour from 2024-01-01 to 2024-01-10
// 23:45: the day of the month plus the quarter hour of the day / 100.  The
// grid's rows hold data up to that last time, so its own row is empty.
class ChartCommand : public ::testing::Test {
protected:
    // Builds ten days of quarter-hour rows, 96 a day and 960 in all. Each value is the day of the
    // month with the quarter's index as two decimals: on 9 January, quarter 1 (00:15) is written
    // as "9.01". The CSV tests compare against these figures.
    void SetUp() override {
        std::string csv = "Date,Time,H1T\n";
        for (int day = 1; day <= 10; ++day)
            for (int q = 0; q < 96; ++q) {
                char line[64];
                // q / 4 is the hour and q % 4 * 15 the minute. For example, q = 95 on day 10 gives
                // "2024-01-10,23:45,10.95", and 64 bytes hold the longest such row with room to
                // spare.
                std::snprintf(line, sizeof line, "2024-01-%02d,%02d:%02d,%d.%02d\n", day, q / 4, q % 4 * 15, day, q);
                csv += line;
            }
        dir.Write("farm/data.csv", csv);
        // Climate has three series over two charts. Double multiplies #T by 2 on the right axis,
        // so its column is twice TempIn (9.01 gives 18.02). Hollow's only series names Nowhere,
        // which [Chart Series] does not define, and the refusal test expects that group to have no
        // series to show.
        dir.Write("farm/site.ini",
                  "[Site]\nProcID=1\nCharts=Climate,Hollow\n"
                  "[DataSources]\nDS1=,*.csv,,csv\n"
                  "[Airspaces]\nA1=House 1 (H1)\n"
                  "[Climate]\n"
                  "Temps=Temperature,C,Doubled,C,60,,,0,100(TempIn,Double)\n"
                  "Bars=Level,,,,40(Level)\n"
                  "[ClimateTitle]\nTemps=Inside climate\n"
                  "[Hollow]\nNone=Temperature,C,,,100(Nowhere)\n"
                  "[Chart Series]\n"
                  "TempIn=#T[0,2,Left,4]\n"
                  "Double=@MULT(#T,2)[0,1,Right,10]\n"
                  "Level=#T[1,1,Left,13]\n");
    }
    // The site path is single-quoted on the command line, so a temporary directory with blanks
    // still reaches the command as one argument; each test passes only AIRSPACE, GROUP and the
    // options.
    CliRun Run(const std::string& args) { return Cli(dir, "chart '" + dir.path() + "farm' " + args); }
    // getline drops the text's last newline without yielding an empty element, so the size is the
    // header plus one entry per data row.
    static std::vector<std::string> Lines(const std::string& text) {
        std::vector<std::string> lines;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    // Opened in binary so the bytes come back unchanged, as the PDF signature and the SVG text
    // checks need.
    std::string Read(const std::string& name) const {
        std::ifstream in(dir.file(name), std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    // gtest makes a new fixture for each test, so every test gets its own directory, and files
    // written by one test (qkuser.ini, images) never reach another.
    TempDir dir;
};

}  // namespace

// --end names the day after the range: with 2 days the rows are 9 and 10 January, 2 × 96 of them
// under the header.
TEST_F(ChartCommand, CsvHoldsEveryRowOfTheDaysBeforeTheEndDay) {
    CliRun r = Run("H1 Climate --end 2024-01-11 --days 2 --csv");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> lines = Lines(r.out);
    ASSERT_EQ(lines.size(), 1u + 2 * 96);
    EXPECT_EQ(lines[0], "DATE TIME,TempIn,Double,Level");
    // Quarter 0 of 9 January is 9.00, printed as "9"; Double doubles it to 18, and Level shows the
    // same #T as TempIn.
    EXPECT_EQ(lines[1], "2024-01-09 00:00,9,18,9");
    EXPECT_EQ(lines[2], "2024-01-09 00:15,9.01,18.02,9.01");
    // The row before last is quarter 94 of 10 January, so 10.94, doubled to 21.88.
    EXPECT_EQ(lines[lines.size() - 2], "2024-01-10 23:30,10.94,21.88,10.94");
    EXPECT_EQ(lines.back(), "2024-01-10 23:45,,,");
}

// Without --end the range ends with the last logged day. The 7 default days are 4 to 10 January,
// 672 rows.
TEST_F(ChartCommand, CsvRangesFromTheDefaultsTheCapAndPastTheData) {
    const struct {
        const char* args;
        size_t rows;
        const char* first;
        const char* last;
    } cases[] = {
        // Up to the last logged day, whole; 7 days.
        {"", 7 * 96, "2024-01-04 00:00,4,8,4", "2024-01-10 23:45,,,"},
        {"--days 1", 96, "2024-01-10 00:00,10,20,10", "2024-01-10 23:45,,,"},
        // 60 days are cut to 50.
        {"--days 60", 50 * 96, "2023-11-22 00:00", "2024-01-10 23:45,,,"},
    };
    // The first row is compared only over the length of the expected text. In the 60-day case that
    // is just the date and time of 22 November 2023, a row before the data whose values are not
    // checked.
    for (const auto& c : cases) {
        CliRun r = Run(std::string("H1 Climate --csv ") + c.args);
        ASSERT_EQ(r.status, 0) << c.args << "\n" << r.err;
        const std::vector<std::string> lines = Lines(r.out);
        ASSERT_EQ(lines.size(), c.rows + 1) << c.args;
        EXPECT_EQ(lines[1].substr(0, std::string(c.first).size()), c.first) << c.args;
        EXPECT_EQ(lines.back(), c.last) << c.args;
    }
}

// An --end after the data gives the latest days, and one before it gives the first days. In both
// cases the note on stderr names the range shown; an end inside the data leaves stderr empty.
TEST_F(ChartCommand, AnEndOutsideTheLoggedDataIsMovedIntoItWithANote) {
    const struct {
        const char* args;
        const char* first;
        const char* last;
        const char* note;
    } cases[] = {
        // Past the data: the latest days, the last logged day whole.
        {"--end 2024-01-12 --days 2", "2024-01-09 00:00,9,18,9", "2024-01-10 23:45,,,",
         "faldmark-cli: --end 2024-01-12 lies outside the logged data (2024-01-01 to 2024-01-10): the chart "
         "shows 2024-01-09 to 2024-01-10\n"},
        {"--end 2031-06-30", "2024-01-04 00:00,4,8,4", "2024-01-10 23:45,,,",
         "faldmark-cli: --end 2031-06-30 lies outside the logged data (2024-01-01 to 2024-01-10): the chart "
         "shows 2024-01-04 to 2024-01-10\n"},
        // Before the data: the first logged days.
        {"--end 0001-01-01 --days 3", "2024-01-01 00:00,1,2,1", "2024-01-03 23:45,3.95,7.9,3.95",
         "faldmark-cli: --end 0001-01-01 lies outside the logged data (2024-01-01 to 2024-01-10): the chart "
         "shows 2024-01-01 to 2024-01-03\n"},
        // Inside the data nothing moves, and nothing is said.
        {"--end 2024-01-11 --days 2", "2024-01-09 00:00,9,18,9", "2024-01-10 23:45,,,", ""},
    };
    for (const auto& c : cases) {
        CliRun r = Run(std::string("H1 Climate --csv ") + c.args);
        ASSERT_EQ(r.status, 0) << c.args << "\n" << r.err;
        EXPECT_EQ(r.err, c.note) << c.args;
        const std::vector<std::string> lines = Lines(r.out);
        ASSERT_GT(lines.size(), 96u) << c.args;
        EXPECT_EQ(lines[1], c.first) << c.args;
        EXPECT_EQ(lines.back(), c.last) << c.args;
    }
    // Drawn too, not a blank chart: ink of the inside line in the plots.
    CliRun r = Run("H1 Climate --end 0001-01-01 --days 2 --size 600x400 --out " + dir.file("early.png"));
    ASSERT_EQ(r.status, 0) << r.err;
    QImage image(QString::fromStdString(dir.file("early.png")));
    int green = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            green += qRed(p) < 40 && std::abs(qGreen(p) - 128) < 40 && qBlue(p) < 40;
        }
    EXPECT_GT(green, 200);
}

TEST_F(ChartCommand, PngHasTheSizeAskedForWithTheHeadingAndEachSeriesColour) {
    CliRun r = Run("H1 Climate --end 2024-01-11 --days 2 --size 900x600 --out " + dir.file("c.png"));
    ASSERT_EQ(r.status, 0) << r.err;
    // On success the command prints the path it wrote, one line on stdout.
    EXPECT_EQ(r.out, dir.file("c.png") + "\n");
    QImage image(QString::fromStdString(dir.file("c.png")));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(900, 600));
    // Ink in the heading's band and each series' colour in the charts (the
    // lines smoothed at their edges): green inside, red doubled, lime bars.
    const auto near = [](QRgb p, int r, int g, int b) {
        // A tolerance of 40 on each channel also counts pixels blended at the edges of smoothed
        // lines.
        return std::abs(qRed(p) - r) < 40 && std::abs(qGreen(p) - g) < 40 && std::abs(qBlue(p) - b) < 40;
    };
    int heading = 0, green = 0, red = 0, lime = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            // Only the top 40 rows are searched for the heading: dark pixels there show its text
            // was drawn.
            if (y < 40) heading += qGray(p) < 128;
            green += near(p, 0, 128, 0);
            red += near(p, 255, 0, 0);
            lime += near(p, 0, 255, 0);
        }
    EXPECT_GT(heading, 100);
    EXPECT_GT(green, 800);
    EXPECT_GT(red, 150);
    // The bars' threshold is far above the lines', as bars cover area rather than tracing a line.
    EXPECT_GT(lime, 20000);
}

TEST_F(ChartCommand, PdfPageAndSvgCarryTheHeadingTitleAndLegendAsText) {
    CliRun r = Run("H1 Climate --end 2024-01-11 --days 2 --out " + dir.file("c.pdf"));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Read("c.pdf").substr(0, 4), "%PDF");
    int status = -1;
    // pdftotext writes the PDF's text to stdout. A non-zero status means the tool could not run,
    // and the assertion message names the package that provides it.
    const std::string text = RunShell("pdftotext -layout '" + dir.file("c.pdf") + "' -", &status);
    ASSERT_EQ(status, 0) << "pdftotext (poppler-utils) is needed";
    for (const char* expected : {"Farm house 1", "2024-01-09 - 2024-01-10", "Inside climate", "TempIn", "Double", "Level"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
    // grep -c counts the lines reading "Pages: 1", so "1\n" means pdfinfo reported a single page.
    EXPECT_EQ(RunShell("pdfinfo '" + dir.file("c.pdf") + "' | grep -c '^Pages: *1$'"), "1\n");

    r = Run("H1 Climate --end 2024-01-11 --days 2 --size 800x500 --out " + dir.file("c.svg"));
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string svg = Read("c.svg");
    EXPECT_NE(svg.find("<svg"), std::string::npos);
    // The prefix match accepts any number or unit after 800 in the width attribute.
    EXPECT_NE(svg.find("width=\"800"), std::string::npos);
    // The airspace's name keeps its blank before "(H1)".
    for (const char* expected : {">Farm house 1    2024-01-09 - 2024-01-10<", ">Inside climate<", ">TempIn<", ">Double<", ">Level<"})
        EXPECT_NE(svg.find(expected), std::string::npos) << expected;
}

// Status 1 is for a site, airspace or group that cannot be used, and 2 for wrong use of the
// command's arguments.
TEST_F(ChartCommand, GroupsThatCannotOpenAndWrongUseAreRefused) {
    const struct {
        std::string args;
        int status;
        std::string err;  // in stderr
    } cases[] = {
        {"H1 Nope --csv", 1, "faldmark-cli: No chart group Nope in House 1; it has: Climate, Hollow\n"},
        {"H1 Hollow --out " + dir.file("h.png"), 1, "faldmark-cli: The chart group Hollow has no series to show\n"},
        {"H1 Hollow --csv", 1, "faldmark-cli: The chart group Hollow has no series to show\n"},
        {"H9 Climate --csv", 1, "faldmark-cli: No airspace H9"},
        {"H1 Climate", 2, "faldmark-cli: chart needs either --out FILE or --csv\n"},
        {"H1 Climate --csv --out x.png", 2, "faldmark-cli: chart needs either --out FILE or --csv\n"},
        {"H1 Climate --out x.gif", 2, "faldmark-cli: --out needs a file ending .png, .pdf or .svg\n"},
        {"H1 Climate --csv --size 800x600", 2, "faldmark-cli: --size goes with --out\n"},
        {"H1 Climate --size 80x60 --out x.png", 2, "faldmark-cli: --size needs WIDTHxHEIGHT"},
        {"H1 Climate --size big --out x.png", 2, "faldmark-cli: --size needs WIDTHxHEIGHT"},
        {"H1 Climate --days 0 --csv", 2, "faldmark-cli: --days needs a number of days from 1\n"},
        {"H1 Climate --end 11.01.2024 --csv", 2, "faldmark-cli: --end needs a date yyyy-mm-dd\n"},
        {"H1 --csv", 2, "faldmark-cli: chart needs SITE, AIRSPACE and GROUP\n"},
    };
    for (const auto& c : cases) {
        CliRun r = Run(c.args);
        EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.err;
        // Each expected message is looked for inside stderr. Texts without a closing newline (H9,
        // --size) still match when more text follows.
        EXPECT_NE(r.err.find(c.err), std::string::npos) << c.args << "\n" << r.err;
        if (c.status == 1) {
            // A refused group must not print part of a CSV or a path.
            EXPECT_EQ(r.out, "") << c.args;
        }
    }
    // The Hollow group's --out case must leave no file behind.
    EXPECT_FALSE(std::ifstream(dir.file("h.png")).good());
}

TEST_F(ChartCommand, SvgClipsEverySeriesToItsPlotAsThePictureDoes) {
    // Fixed left ends that cut the inside line at the top and the bottom of
    // its plot: drawn unclipped it would run over the title, the legend and
    // the bars' chart below.
    dir.Write("farm/qkuser.ini", "[Climate]\nTemps=Temperature,C,Doubled,C,60,9.5,10.5,0,100\n");
    for (const char* name : {"c.png", "c.svg"}) {
        CliRun r = Run("H1 Climate --end 2024-01-11 --days 2 --size 800x500 --out " + dir.file(name));
        ASSERT_EQ(r.status, 0) << r.err;
    }
    const std::string svg = Read("c.svg");
    EXPECT_NE(svg.find("<clipPath"), std::string::npos);
    int status = -1;
    // The SVG is rendered at the PNG's size on white, so the two images can be compared pixel by
    // pixel.
    RunShell("rsvg-convert -w 800 -h 500 -b white '" + dir.file("c.svg") + "' -o '" + dir.file("svg.png") + "'",
             &status);
    ASSERT_EQ(status, 0) << "rsvg-convert (librsvg2-bin) is needed";
    const QImage picture(QString::fromStdString(dir.file("c.png")));
    const QImage drawn(QString::fromStdString(dir.file("svg.png")));
    ASSERT_EQ(drawn.size(), picture.size());
    // A looser tolerance than the PNG test, to cover the two renderers' different smoothing.
    const auto green = [](const QImage& image, int x, int y) {
        const QRgb p = image.pixel(x, y);
        return qRed(p) < 60 && std::abs(qGreen(p) - 128) < 50 && qBlue(p) < 60;
    };
    // Every bit of the inside line in the SVG lies where the picture has it
    // too (give or take the renderers' smoothing).
    int inSvg = 0, astray = 0;
    // Each green pixel of the rendered SVG is looked for within three pixels each way in the PNG.
    // Pixels with no match there count as astray.
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x) {
            if (!green(drawn, x, y)) continue;
            ++inSvg;
            bool near = false;
            for (int dy = -3; dy <= 3 && !near; ++dy)
                for (int dx = -3; dx <= 3 && !near; ++dx) {
                    const QPoint p(x + dx, y + dy);
                    near = picture.rect().contains(p) && green(picture, p.x(), p.y());
                }
            astray += !near;
        }
    EXPECT_GT(inSvg, 300);
    // More than 300 green pixels shows the line is there at all; fewer than 20 astray leaves room
    // for the renderers' differences.
    EXPECT_LT(astray, 20) << "of " << inSvg;
}

TEST(ChartCommandOnTheDemoFarm, ADayOfLogFilesMissingGivesEmptyRowsNotTheLastValuesHeld) {
    TempDir dir;
    int status = -1;
    // FARMGEN_CLI generates the demo site; its output is discarded and only its status is checked.
    RunShell(std::string("'" FARMGEN_CLI "' demo '") + dir.path() + "Demo1' --end 2025-04-01 > /dev/null", &status);
    ASSERT_EQ(status, 0);
    // The download of 29 March lost: from just after its midnight to the
    // next file's overlap that evening nothing was logged.
    ASSERT_EQ(std::remove(dir.file("Demo1/1dmo-20250329.qkd").c_str()), 0);
    // --end 2025-04-01 with 4 days covers 28 to 31 March, hence 4 × 96 rows.
    CliRun r = Cli(dir, "chart '" + dir.path() + "Demo1' 'House 1' Temperatures --end 2025-04-01 --days 4 --csv");
    ASSERT_EQ(r.status, 0) << r.err;
    std::istringstream in(r.out);
    std::string line;
    std::getline(in, line);
    ASSERT_EQ(line, "DATE TIME,Temp,TempLow,TempHigh,Setpoint,Outside,RH,Heater");
    int gapRows = 0, rows = 0;
    std::string lowest;
    while (std::getline(in, line)) {
        ++rows;
        // The first 16 characters are "yyyy-mm-dd hh:mm" and the 17th is the comma, so the fields
        // start at offset 17.
        const std::string time = line.substr(0, 16);
        std::vector<std::string> f;
        std::istringstream fields(line.substr(17));
        for (std::string v; std::getline(fields, v, ',');) f.push_back(v);
        // getline yields no empty last field after a trailing comma, so the row is padded to the 7
        // series before indexing.
        f.resize(7);
        // The period's lowest is one figure of what was logged, never 0.
        if (lowest.empty()) lowest = f[1];
        EXPECT_EQ(f[1], lowest) << line;
        EXPECT_NE(std::atof(f[1].c_str()), 0.0) << line;
        // The times are fixed-width and zero-padded, so string order is time order. 02:00 to 20:00
        // inclusive is 18 × 4 + 1 = 73 rows, the gapRows expected below.
        if (time >= "2025-03-29 02:00" && time <= "2025-03-29 20:00") {
            ++gapRows;
            // Temp, Setpoint, Outside, RH and Heater must be blank in the gap rather than hold the
            // last value; TempHigh is not checked.
            for (int k : {0, 3, 4, 5, 6}) EXPECT_EQ(f[k], "") << line;
        } else if (time < "2025-03-29 00:00" || time >= "2025-03-30 00:00") {
            // Outside 29 March, Temp, Setpoint, RH and Heater must hold a value. The rows of 29
            // March outside the window are not checked.
            for (int k : {0, 3, 5, 6}) EXPECT_NE(f[k], "") << line;
        }
    }
    EXPECT_EQ(rows, 4 * 96);
    EXPECT_EQ(gapRows, 73);
}

// Damages site.ini in place. The run must still succeed, list each bad height and scale on stderr,
// and draw both charts.
TEST_F(ChartCommand, DamagedHeightsAndScalesAreNamedOnStderrAndEveryChartIsStillDrawn) {
    std::string ini = Read("farm/site.ini");
    const auto replace = [&](const std::string& from, const std::string& to) {
        const size_t at = ini.find(from);
        // ASSERT_NE inside the lambda only leaves the lambda, but still fails the test when a text
        // is not found.
        ASSERT_NE(at, std::string::npos) << from;
        ini.replace(at, from.size(), to);
    };
    // 2147483647 is the largest 32-bit int, and "sixty" replaces the empty left maximum.
    replace("Temps=Temperature,C,Doubled,C,60,,,0,100", "Temps=Temperature,C,Doubled,C,2147483647,,sixty,0,100");
    replace("Bars=Level,,,,40", "Bars=Level,,,,-40");
    dir.Write("farm/site.ini", ini);
    CliRun r = Run("H1 Climate --end 2024-01-11 --days 2 --size 800x500 --out " + dir.file("c.png"));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err,
              "Chart Climate/Temps in site.ini: the height 2147483647 is not a percentage from 1 to 100\n"
              "Chart Climate/Temps in site.ini: 'sixty' is not a number for the value-axis maximum\n"
              "Chart Climate/Bars in site.ini: the height -40 is not a percentage from 1 to 100\n");
    // Both charts share the frame: the inside line above, the bars below.
    const QImage image(QString::fromStdString(dir.file("c.png")));
    ASSERT_EQ(image.size(), QSize(800, 500));
    int green = 0, lime = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            green += qRed(p) < 60 && std::abs(qGreen(p) - 128) < 50 && qBlue(p) < 60;
            lime += qRed(p) < 60 && qGreen(p) > 200 && qBlue(p) < 60;
        }
    // The thresholds are lower than in the PNG test at 900 × 600, to suit the smaller 800 × 500
    // image.
    EXPECT_GT(green, 300);
    EXPECT_GT(lime, 10000);
}
