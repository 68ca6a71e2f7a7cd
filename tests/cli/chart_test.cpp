// faldmark-cli chart on a small site: the series as CSV over the days asked
// for, the group drawn into PNG, PDF and SVG files without a display, and
// the refusals.
#include <gtest/gtest.h>

#include <QImage>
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
    void SetUp() override {
        std::string csv = "Date,Time,H1T\n";
        for (int day = 1; day <= 10; ++day)
            for (int q = 0; q < 96; ++q) {
                char line[64];
                std::snprintf(line, sizeof line, "2024-01-%02d,%02d:%02d,%d.%02d\n", day, q / 4, q % 4 * 15, day, q);
                csv += line;
            }
        dir.Write("farm/data.csv", csv);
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
    CliRun Run(const std::string& args) { return Cli(dir, "chart '" + dir.path() + "farm' " + args); }
    static std::vector<std::string> Lines(const std::string& text) {
        std::vector<std::string> lines;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    std::string Read(const std::string& name) const {
        std::ifstream in(dir.file(name), std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    TempDir dir;
};

}  // namespace

TEST_F(ChartCommand, CsvHoldsEveryRowOfTheDaysBeforeTheEndDay) {
    CliRun r = Run("H1 Climate --end 2024-01-11 --days 2 --csv");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> lines = Lines(r.out);
    ASSERT_EQ(lines.size(), 1u + 2 * 96);
    EXPECT_EQ(lines[0], "DATE TIME,TempIn,Double,Level");
    EXPECT_EQ(lines[1], "2024-01-09 00:00,9,18,9");
    EXPECT_EQ(lines[2], "2024-01-09 00:15,9.01,18.02,9.01");
    EXPECT_EQ(lines[lines.size() - 2], "2024-01-10 23:30,10.94,21.88,10.94");
    EXPECT_EQ(lines.back(), "2024-01-10 23:45,,,");
}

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
        // Rows after the logged data are empty.
        {"--end 2024-01-12 --days 2", 2 * 96, "2024-01-10 00:00,10,20,10", "2024-01-11 23:45,,,"},
    };
    for (const auto& c : cases) {
        CliRun r = Run(std::string("H1 Climate --csv ") + c.args);
        ASSERT_EQ(r.status, 0) << c.args << "\n" << r.err;
        const std::vector<std::string> lines = Lines(r.out);
        ASSERT_EQ(lines.size(), c.rows + 1) << c.args;
        EXPECT_EQ(lines[1].substr(0, std::string(c.first).size()), c.first) << c.args;
        EXPECT_EQ(lines.back(), c.last) << c.args;
    }
    // The last row with data, and the next day's first.
    const std::vector<std::string> lines = Lines(Run("H1 Climate --end 2024-01-12 --days 2 --csv").out);
    EXPECT_EQ(lines[95], "2024-01-10 23:30,10.94,21.88,10.94");
    EXPECT_EQ(lines[97], "2024-01-11 00:00,,,");
}

TEST_F(ChartCommand, PngHasTheSizeAskedForWithTheHeadingAndEachSeriesColour) {
    CliRun r = Run("H1 Climate --end 2024-01-11 --days 2 --size 900x600 --out " + dir.file("c.png"));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, dir.file("c.png") + "\n");
    QImage image(QString::fromStdString(dir.file("c.png")));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(900, 600));
    // Ink in the heading's band and each series' colour in the charts (the
    // lines smoothed at their edges): green inside, red doubled, lime bars.
    const auto near = [](QRgb p, int r, int g, int b) {
        return std::abs(qRed(p) - r) < 40 && std::abs(qGreen(p) - g) < 40 && std::abs(qBlue(p) - b) < 40;
    };
    int heading = 0, green = 0, red = 0, lime = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (y < 40) heading += qGray(p) < 128;
            green += near(p, 0, 128, 0);
            red += near(p, 255, 0, 0);
            lime += near(p, 0, 255, 0);
        }
    EXPECT_GT(heading, 100);
    EXPECT_GT(green, 800);
    EXPECT_GT(red, 150);
    EXPECT_GT(lime, 20000);
}

TEST_F(ChartCommand, PdfPageAndSvgCarryTheHeadingTitleAndLegendAsText) {
    CliRun r = Run("H1 Climate --end 2024-01-11 --days 2 --out " + dir.file("c.pdf"));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Read("c.pdf").substr(0, 4), "%PDF");
    int status = -1;
    const std::string text = RunShell("pdftotext -layout '" + dir.file("c.pdf") + "' -", &status);
    ASSERT_EQ(status, 0) << "pdftotext (poppler-utils) is needed";
    for (const char* expected : {"Farm house 1", "2024-01-09 - 2024-01-10", "Inside climate", "TempIn", "Double", "Level"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
    EXPECT_EQ(RunShell("pdfinfo '" + dir.file("c.pdf") + "' | grep -c '^Pages: *1$'"), "1\n");

    r = Run("H1 Climate --end 2024-01-11 --days 2 --size 800x500 --out " + dir.file("c.svg"));
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string svg = Read("c.svg");
    EXPECT_NE(svg.find("<svg"), std::string::npos);
    EXPECT_NE(svg.find("width=\"800"), std::string::npos);
    // The airspace's name keeps its blank before "(H1)".
    for (const char* expected : {">Farm house 1    2024-01-09 - 2024-01-10<", ">Inside climate<", ">TempIn<", ">Double<", ">Level<"})
        EXPECT_NE(svg.find(expected), std::string::npos) << expected;
}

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
        // Above what a screen or a print needs: refused with the limit.
        {"H1 Climate --size 10000x10000 --out x.png", 2, "from 200x150 to 8000x8000\n"},
        {"H1 Climate --size 8001x600 --out x.png", 2, "from 200x150 to 8000x8000\n"},
        {"H1 Climate --days 0 --csv", 2, "faldmark-cli: --days needs a number of days from 1\n"},
        {"H1 Climate --end 11.01.2024 --csv", 2, "faldmark-cli: --end needs a date yyyy-mm-dd\n"},
        {"H1 --csv", 2, "faldmark-cli: chart needs SITE, AIRSPACE and GROUP\n"},
    };
    for (const auto& c : cases) {
        CliRun r = Run(c.args);
        EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.err;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << c.args << "\n" << r.err;
        if (c.status == 1) {
            EXPECT_EQ(r.out, "") << c.args;
        }
    }
    EXPECT_FALSE(std::ifstream(dir.file("h.png")).good());
}
