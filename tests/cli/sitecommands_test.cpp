// faldmark-cli's site commands (report, overview, eval, batch) on a small
// site of hourly CSV data: how they end on failures of the evaluation, and
// what they print for sites with little in them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "clirun.h"
#include "tempdir.h"

namespace {

// House 1 (H1) logs H1TEMP every hour from 2025-03-01 to 2025-03-10 (20
// degrees plus the day of the month) and a water meter, but holds no birds;
// House 10 (H10) logs H10TEMP.
class SmallSite : public ::testing::Test {
protected:
    // Writes 240 hourly rows. For day d at hour h, H1TEMP is 20+d, H10TEMP is 30+d, H1PIGS is 0
    // and H1WATER is d*24+h. For example, 2025-03-02 at 00:00 gives 22, 32, 0, 48.
    void SetUp() override {
        std::string csv = "Date,Time,H1TEMP,H10TEMP,H1PIGS,H1WATER\n";
        for (int day = 1; day <= 10; ++day)
            for (int hour = 0; hour < 24; ++hour) {
                char line[64];
                std::snprintf(line, sizeof line, "2025-03-%02d,%02d:00,%d,%d,0,%d\n", day, hour, 20 + day, 30 + day,
                              day * 24 + hour);
                csv += line;
            }
        dir.Write("farm/data.csv", csv);
        // House 1's Stock holds text, not a number. Huge is defined in [Report Columns] but is not
        // listed in ReportCols.
        WriteIni("ReportCols=Temp,Stock\n", "Stock=lots\n",
                 "Temp=@AVE(#TEMP)[1,C,Mean temperature,,,]\n"
                 "Stock=~Stock[0,birds,Stocking,,,]\n"
                 "Huge=@MOD(3000000000,#TEMP)[0,,Out of range,,,]\n");
    }

    // site.ini: the [Site] lines, House 1's own section and the columns.
    void WriteIni(const std::string& siteLines, const std::string& houseLines, const std::string& columns,
                  const std::string& airspaces = "A1=House 1 (H1)\nA2=House 10 (H10)\n") {
        // Sections are written in a fixed order: [Site], [DataSources], [Airspaces], [House 1],
        // [Report Columns]. Passing an empty airspaces string gives a site with no airspaces.
        dir.Write("farm/site.ini", "[Site]\nProcID=1\n" + siteLines + "[DataSources]\nDS1=,*.csv,,csv\n[Airspaces]\n" +
                                       airspaces + "[House 1]\n" + houseLines + "[Report Columns]\n" + columns);
    }

    CliRun Run(const std::string& args) { return Cli(dir, args); }
    // Single quotes keep the folder path as one shell word on the command line.
    std::string Farm() const { return "'" + dir.path() + "farm'"; }

    TempDir dir;
};

}  // namespace

// Each case must end with status 1 and print the evaluation's own message.
TEST_F(SmallSite, AFailureWhileEvaluatingEndsTheCommandWithItsMessage) {
    // A property that is not a number and a value out of the integer range:
    // raised while the columns are evaluated, not while they are read.
    WriteIni("ReportCols=Temp,Stock\nOverview=Temp,Stock\n", "Stock=lots\n",
             "Temp=@AVE(#TEMP)[1,C,Mean temperature,,,]\nStock=~Stock[0,birds,Stocking,,,]\n");
    const std::string notANumber = "'lots' is not a valid floating point value (property Stock)";
    struct Case {
        std::string args, message;
    } cases[] = {
        {"eval " + Farm() + " H1 '~Stock' --from 2025-03-02 --days 2", notANumber},
        {"eval " + Farm() + " H1 '@MOD(3000000000,#TEMP)' --from 2025-03-02 --days 2", "Range check error"},
        {"eval " + Farm() + " H1 '@MOD(3000000000,#TEMP)' --from 2025-03-02 --days 1 --rows", "Range check error"},
        {"report " + Farm() + " H1", notANumber},
        {"report " + Farm() + " H1 --csv", notANumber},
        {"overview " + Farm() + " --period 7", notANumber},
        {"batch define " + Farm() + " H1 --from 2025-03-02 --to 2025-03-04", notANumber},
    };
    for (const Case& c : cases) {
        CliRun r = Run(c.args);
        EXPECT_EQ(r.status, 1) << c.args << "\n" << r.err;
        // The message must carry the program's prefix and end its line. A text merely quoted
        // inside a longer message does not match.
        EXPECT_NE(r.err.find("faldmark-cli: " + c.message + "\n"), std::string::npos) << c.args << "\n" << r.err;
    }
    // The failed batch define must leave no batch file of this name behind.
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "farm/batches/H145718.bch"));

    // With a number there, the same commands work.
    WriteIni("ReportCols=Temp,Stock\nOverview=Temp,Stock\n", "Stock=1200\n",
             "Temp=@AVE(#TEMP)[1,C,Mean temperature,,,]\nStock=~Stock[0,birds,Stocking,,,]\n");
    // Cases 0, 3, 5 and 6 failed only on Stock, so they pass once Stock is 1200. The two @MOD
    // cases stay out of range whatever Stock holds, so they are left out.
    for (const Case& c : {cases[0], cases[3], cases[5], cases[6]}) {
        CliRun r = Run(c.args);
        EXPECT_EQ(r.status, 0) << c.args << "\n" << r.err;
    }
}

// Batch files are matched to a house by file name: H145700 and H1old belong to H1. H1045718 and
// H10old belong to H10, even though they also start with H1. H1empty has only a heading, so it is
// listed for neither.
TEST_F(SmallSite, BatchListsHoldRenamedFilesButNotThoseOfALongerCode) {
    // Named for another day than its first, and renamed: House 1's.
    dir.Write("farm/batches/H145700.bch", "Date,Temp\n2025-03-02,22\n2025-03-03,23\n");
    dir.Write("farm/batches/H1old.bch", "Date,Temp\n2025-03-05,25\n2025-03-06,26\n");
    dir.Write("farm/batches/H1045718.bch", "Date,Temp\n2025-03-02,32\n");
    dir.Write("farm/batches/H10old.bch", "Date,Temp\n2025-03-04,34\n");
    dir.Write("farm/batches/H1empty.bch", "Date,Temp\n");  // no day: not a batch
    CliRun r = Run("batch list " + Farm() + " H1");
    ASSERT_EQ(r.status, 0) << r.err;
    // Batches are listed latest start first. Temp is the mean of the file's column, so 25 and 26
    // give 25.5 C and 22 and 23 give 22.5 C. The batch files have no Stock column, so that cell
    // stays empty.
    EXPECT_EQ(r.out,
              "start,end,file,Temp,Stock\n"
              "2025-03-05,2025-03-06,H1old.bch,\"25.5 C\",\n"
              "2025-03-02,2025-03-03,H145700.bch,\"22.5 C\",\n");
    r = Run("batch list " + Farm() + " H10");
    ASSERT_EQ(r.status, 0) << r.err;
    // H10's list holds both files with its longer code, each a one-day batch.
    EXPECT_EQ(r.out,
              "start,end,file,Temp,Stock\n"
              "2025-03-04,2025-03-04,H10old.bch,\"34.0 C\",\n"
              "2025-03-02,2025-03-02,H1045718.bch,\"32.0 C\",\n");
}

TEST_F(SmallSite, AnOverviewOfNothingSaysSoAndNotAvailableCellsCarryTheirUnits) {
    const std::string columns = "Temp=@AVE(#TEMP)[1,C,Mean temperature,,,]\n";
    struct Case {
        std::string siteLines, airspaces, out;
    } cases[] = {
        {"", "A1=House 1 (H1)\n", "Farm: the site has no overview columns\n"},
        {"Overview=Nosuch\n", "A1=House 1 (H1)\n", "Farm: the site has no overview columns\n"},
        {"Overview=Temp\n", "", "Farm: the site has no airspaces\n"},
    };
    // Each case rewrites site.ini. A site with no usable overview column, or with no airspace,
    // still ends with status 0 and prints one line saying why.
    for (const Case& c : cases) {
        WriteIni(c.siteLines, "", columns, c.airspaces);
        CliRun r = Run("overview " + Farm() + " --period 7");
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, c.out) << c.siteLines << c.airspaces;
    }

    // No birds in the house: the water column reads N/A, with its units as
    // the window shows it.
    WriteIni("ReportCols=Pigs,Water,Temp\n", "",
             "Pigs=@LAST(#PIGS)[0]\nWater=@TOTAL(^#WATER)[0,l,Water per day,,,]\n" + columns);
    CliRun r = Run("report " + Farm() + " H1");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("N/A l"), std::string::npos) << r.out;
    // 29.0 C is 20 plus 9, the day of 2025-03-09.
    EXPECT_NE(r.out.find("29.0 C"), std::string::npos) << r.out;  // the last day, 2025-03-09
    // Temp still has a value, so no cell shows N/A with Temp's units.
    EXPECT_EQ(r.out.find("N/A C"), std::string::npos) << r.out;
}

namespace {

// Text-mode read. A missing file gives an empty string.
std::string FileText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

}  // namespace

// Exports one day of two series with a SITE column.
TEST_F(SmallSite, ExportWritesTheChosenSeriesAndRefusesWhatItCannotDo) {
    const std::string out = dir.path() + "out/farm.csv";
    // The series names are given as h1temp and H1WATER, yet the heading shows H1TEMP. This shows
    // the names match regardless of case.
    CliRun r = Run("export " + Farm() + " --from 2025-03-02 --to 2025-03-02 --interval 3600 --series h1temp,H1WATER "
                   "--site-column '" + out + "'");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string text = FileText(out);
    // Takes the heading and the first row. 22 is 20+2 and 48 is 2*24+0, the first hour of
    // 2025-03-02.
    EXPECT_EQ(text.substr(0, text.find('\n', text.find('\n') + 1) + 1),
              "DATE,TIME,SITE,H1TEMP,H1WATER\n2025-03-02,00:00:00,farm,22,48\n");
    // 25 newlines: the heading plus 24 hourly rows at an interval of 3600.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 25);

    struct Case {
        std::string args, message;
    } cases[] = {
        {"--from 2025-03-02 --to 2025-03-02 --interval 1.5", "Export interval: '1.5' is not a valid integer value"},
        {"--from 2025-03-02 --to 2025-03-02 --series H1TEMP,NOPE", "The site has no series NOPE"},
        {"--from 2025-03-02 --to 2025-03-01", "--to lies before --from"},
    };
    // The file is removed before each refused export. This way, finding it afterwards could only
    // mean the refused command wrote it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        std::filesystem::remove(out);
        r = Run("export " + Farm() + " " + c.args + " '" + out + "'");
        EXPECT_NE(r.status, 0);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_FALSE(std::filesystem::exists(out));
    }
}

TEST_F(SmallSite, PropertiesAreListedAndSetAndANonNumberWritesNothing) {
    WriteIni("ReportCols=Temp,Stock,Area\n", "Stock=lots\n",
             "Temp=@AVE(#TEMP)[1,C,Mean temperature,,,]\nStock=~Stock[0,birds,Stocking,,,]\n"
             "Area=@DIV(~HEAD,~AREA)[1]\n");
    // Lists each property the columns read. Stock shows its stored text; HEAD and AREA have no
    // line in [House 1] and are listed as 1.
    CliRun r = Run("properties " + Farm() + " H1");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Stock=lots\nHEAD=1\nAREA=1\n");

    const std::string before = FileText(dir.path() + "farm/site.ini");
    // Stock=12.5 is valid but AREA=12,5 is not. The whole command is refused, so not even Stock is
    // written.
    r = Run("properties " + Farm() + " H1 Stock=12.5 AREA=12,5");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("'12,5' is not a number (property AREA); nothing was written"), std::string::npos) << r.err;
    EXPECT_EQ(FileText(dir.path() + "farm/site.ini"), before);

    // A leading ~ and lower case still name the property Stock.
    r = Run("properties " + Farm() + " H1 '~stock=12.5'");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Stock=12.5\nHEAD=1\nAREA=1\n");
    const std::string after = FileText(dir.path() + "farm/site.ini");
    // Every property is written, as the dialog's OK does.
    EXPECT_NE(after.find("[House 1]\nStock=12.5\nHEAD=1\nAREA=1\n"), std::string::npos) << after;
}

// Stock is a number here, so both columns evaluate.
TEST_F(SmallSite, SaveDataWithBatchesHiddenWritesTheHeadingAndTheFiveViews) {
    WriteIni("ReportCols=Temp,Stock\n", "Stock=40\n",
             "Temp=@AVE(#TEMP)[1,C,Mean temperature,,,]\nStock=~Stock[0,birds,Stocking,,,]\n");
    const std::string out = dir.path() + "report.csv";
    CliRun r = Run("report " + Farm() + " H1 --save-data '" + out + "'");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string text = FileText(out);
    // Six lines: the heading plus the five views.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 6) << text;
    EXPECT_EQ(text.substr(0, text.find('\n')), ",Temp,Stock");
    // Temp has one decimal (29.0 C). Stock has none, so 40 becomes "40 birds".
    EXPECT_NE(text.find("\n1,29.0 C,40 birds\n"), std::string::npos) << text;
}
