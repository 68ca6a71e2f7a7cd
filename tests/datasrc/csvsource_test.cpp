#include "csvsource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "pipes.h"
#include "tempdir.h"
#include "util/textutil.h"

using namespace rillog;

namespace {

std::unique_ptr<TVDs> OpenCsv(const TempDir& dir, const std::string& mask = "*.csv") {
    return std::unique_ptr<TVDs>(TVDs::NewSource(nullptr, dir.path(), mask, "", "CSV", 0));
}

std::vector<std::string> Names(const TVDs& src) {
    std::vector<std::string> names;
    for (int k = 0; k < src.RootWidth(); ++k) names.push_back(src.RootSeriesName(k));
    return names;
}

TDateTime At(const char* text) {
    TDateTime t = 0;
    EXPECT_TRUE(ParseIsoDateTime(text, t)) << text;
    return t;
}

// Expands the tree and gives, per row, the series' value as text ("" for no
// value, a "!" after a fault value).
std::vector<std::string> Expand(TVDs& src, const char* start, int interval, int rows, const std::string& series) {
    int width = src.RootWidth();
    std::vector<double> val(width);
    std::vector<uint8_t> ok(width, 0);
    int k = src.FindSeries(series, -1);
    EXPECT_GE(k, 0) << series;
    src.RootInitExpansion(At(start), interval, val.data(), ok.data());
    std::vector<std::string> out;
    for (int r = 0; r < rows; ++r) {
        src.RootNextRow();
        if (k < 0 || ok[k] == 0)
            out.push_back("");
        else
            out.push_back(FormatGeneral(val[k]) + (ok[k] == 3 ? "!" : ""));
    }
    return out;
}

}  // namespace

TEST(CsvSource, HeaderNamesAreTheSeriesAndBlanksSplitUnquotedNames) {
    TempDir dir;
    dir.Write("a.csv", "Date,Time,Temp,RH,Inside Temp,\"Outside Temp\"\n2005-03-01,12:00,1,2,3,4,5\n");
    auto src = OpenCsv(dir);
    ASSERT_TRUE(src);
    EXPECT_EQ(Names(*src), (std::vector<std::string>{"Temp", "RH", "Inside", "Outside Temp"}));
    // "Temp" named twice: the later column (index 5, "Temp" after "Inside") wins.
    EXPECT_EQ(Expand(*src, "2005-03-01 12:00", 900, 1, "Temp"), std::vector<std::string>{"4"});
    EXPECT_EQ(src->RootSeriesID(0), "Temp");
    EXPECT_EQ(src->RootSeriesLDI(0).AsInt(), 0);
}

TEST(CsvSource, NamesOfAllFilesAreJoinedIgnoringCase) {
    TempDir dir;
    dir.Write("1.csv", "Date,Time,A,B\n2005-03-01,12:00,1,2\n");
    dir.Write("2.csv", "Date,Time,b,C\n2005-03-02,12:00,20,30\n");
    auto src = OpenCsv(dir);
    ASSERT_TRUE(src);
    EXPECT_EQ(Names(*src), (std::vector<std::string>{"A", "B", "C"}));
    // Rows of the second file have no value for A; the last row before keeps it.
    EXPECT_EQ(Expand(*src, "2005-03-02 12:00", 900, 1, "B"), std::vector<std::string>{"20"});
    EXPECT_EQ(Expand(*src, "2005-03-02 12:00", 900, 1, "A"), std::vector<std::string>{""});
    EXPECT_EQ(Expand(*src, "2005-03-01 12:00", 86400, 2, "C"), (std::vector<std::string>{"", "30"}));
    EXPECT_EQ(src->NumDataFiles(), 2);
}

TEST(CsvSource, NamesBeyondAsciiAreJoinedIgnoringCaseIn1252AndUtf8) {
    TempDir dir;
    dir.Write("1.csv", "Date,Time,\xC4pfel,Gr\xF6\xDF" "e\n2005-03-01,12:00,1,2\n");  // Windows-1252
    dir.Write("2.csv", "Date,Time,\xC3\xA4PFEL,GR\xC3\x96\xC3\x9F" "E\n2005-03-02,12:00,10,20\n");  // UTF-8
    auto src = OpenCsv(dir);
    ASSERT_TRUE(src);
    EXPECT_EQ(Names(*src), (std::vector<std::string>{"\xC4pfel", "Gr\xF6\xDF" "e"}));
    EXPECT_EQ(src->FindSeries("\xC3\xA4pfel", -1), 0);
    EXPECT_EQ(Expand(*src, "2005-03-01 12:00", 86400, 2, "\xC4PFEL"), (std::vector<std::string>{"1", "10"}));
}

TEST(CsvSource, HeaderOnlyAndBadFilesAddNamesButNoFiles) {
    TempDir dir;
    dir.Write("a.csv", "Date,Time,A\n2005-03-01,12:00,1\n");
    dir.Write("b.csv", "Date,Time,OnlyHeader\n");
    dir.Write("c.csv", "Date,Time\n2005-03-01,12:00\n");                // short header
    dir.Write("d.csv", "Date,Time,D\n01/03/2005,12:00,4\n");             // first row unreadable
    dir.Write("e.csv", std::string("\x00\x01\x02\xff\xfe garbage\n\x00", 16));  // binary
    auto src = OpenCsv(dir);
    ASSERT_TRUE(src);
    EXPECT_EQ(Names(*src), (std::vector<std::string>{"A", "OnlyHeader", "D"}));
    EXPECT_EQ(src->NumDataFiles(), 1);
    EXPECT_EQ(static_cast<TCsvSrc&>(*src).Files()[0].name, "a.csv");
}

TEST(CsvSource, FoldersWithoutUsableFilesGiveNoSource) {
    TempDir dir;
    EXPECT_FALSE(OpenCsv(dir));
    dir.Write("x.csv", "Date,Time,A\n");
    EXPECT_FALSE(OpenCsv(dir));
    EXPECT_EQ(TVDs::NewSource(nullptr, "/nonexistent/folder", "*.csv", "", "CSV", 0), nullptr);
}

TEST(CsvSource, ValuesThatAreNotNumbersAndShortLines) {
    TempDir dir;
    dir.Write("a.csv",
              "Date,Time,A,B,C\n"
              "2005-03-01,12:00:00,1.5,x,3\n"
              "2005-03-01,12:15,2.5\n"
              "01/03/2005,12:30,9,9,9\n"
              "2005-03-01,12:45,\"7\",,8\n");
    auto src = OpenCsv(dir);
    ASSERT_TRUE(src);
    EXPECT_EQ(Expand(*src, "2005-03-01 12:00", 900, 4, "A"), (std::vector<std::string>{"1.5", "2.5", "2.5", "7"}));
    EXPECT_EQ(Expand(*src, "2005-03-01 12:00", 900, 4, "B"), (std::vector<std::string>{"", "", "", ""}));
    EXPECT_EQ(Expand(*src, "2005-03-01 12:00", 900, 4, "C"), (std::vector<std::string>{"3", "", "", "8"}));
}

TEST(CsvSource, LatestRowAtOrBeforeAndTheFirstRowWithinOneInterval) {
    TempDir dir;
    dir.Write("a.csv", "Date,Time,A\n2005-03-01,12:00,1\n2005-03-01,13:00,2\n");
    auto src = OpenCsv(dir);
    ASSERT_TRUE(src);
    EXPECT_EQ(Expand(*src, "2005-03-01 11:45", 900, 10, "A"),
              (std::vector<std::string>{"", "1", "1", "1", "1", "2", "2", "2", "2", "2"}));

    TempDir late;
    late.Write("a.csv", "Date,Time,A\n2005-03-01,11:50,5\n");
    auto src2 = OpenCsv(late);
    ASSERT_TRUE(src2);
    std::vector<std::string> rows = Expand(*src2, "2005-03-01 10:00", 900, 9, "A");
    EXPECT_EQ(rows, (std::vector<std::string>{"", "", "", "", "", "", "", "5", "5"}));
}

TEST(CsvSource, FilesStreamInTimeOrderAndTheSpanCoversThem) {
    TempDir dir;
    // Listed b before c, but c holds the earlier rows.
    dir.Write("b.csv", "Date,Time,A\n2005-03-02,00:00,3\n2005-03-02,06:00,4\nbroken line\n2005-03-02,12:00,5\n");
    dir.Write("c.csv", "Date,Time,A\n2005-03-01,00:00,1\n2005-03-01,12:00,2\n");
    auto src = OpenCsv(dir);
    ASSERT_TRUE(src);
    EXPECT_EQ(src->Start(-1), At("2005-03-01 00:00"));
    EXPECT_EQ(src->End(-1), At("2005-03-02 12:00"));
    EXPECT_EQ(Expand(*src, "2005-03-01 00:00", 6 * 3600, 6, "A"),
              (std::vector<std::string>{"1", "1", "2", "2", "3", "4"}));
    // A second expansion starts the stream from the beginning again.
    EXPECT_EQ(Expand(*src, "2005-03-02 12:00", 3600, 2, "A"), (std::vector<std::string>{"5", "5"}));
}

TEST(CsvSource, LongLinesComeBackInPieces) {
    TempDir dir;
    std::string tail(5000, ',');
    dir.Write("a.csv", "Date,Time,A\n2005-03-01,12:00,1\n2005-03-01,12:15,2" + tail + "\n2005-03-01,12:30,3\n");
    auto src = OpenCsv(dir);
    ASSERT_TRUE(src);
    // The first 3,998 characters are a row; the rest (commas only) comes back
    // as a line of its own, which is not a valid row and is skipped.
    EXPECT_EQ(Expand(*src, "2005-03-01 12:00", 900, 3, "A"), (std::vector<std::string>{"1", "2", "3"}));
}

TEST(CsvSource, CrLfLinesAndMasksIgnoringCase) {
    TempDir dir;
    dir.Write("DATA.CSV", "Date,Time,A\r\n2005-03-01,12:00,1\r\n2005-03-01,12:15,2\r\n");
    auto src = OpenCsv(dir, "*.csv");
    ASSERT_TRUE(src);
    EXPECT_EQ(Expand(*src, "2005-03-01 12:00", 900, 2, "a"), (std::vector<std::string>{"1", "2"}));
}

TEST(CsvSource, ChildSourcesFillOnlyWhatIsStillEmpty) {
    TempDir one, two;
    one.Write("a.csv", "Date,Time,T1\n2005-03-01,12:00,1\n");
    two.Write("a.csv", "Date,Time,T1,T2\n2005-03-01,12:00,2,3\n");
    std::unique_ptr<TVDs> root(TVDs::NewSource(nullptr, one.path(), "*.csv", "", "CSV", 0));
    ASSERT_TRUE(root);
    ASSERT_TRUE(TVDs::NewSource(root.get(), two.path(), "*.csv", "", "CSV", 0));
    EXPECT_EQ(root->RootWidth(), 2);
    EXPECT_EQ(Expand(*root, "2005-03-01 12:00", 900, 1, "T1"), std::vector<std::string>{"1"});
    EXPECT_EQ(Expand(*root, "2005-03-01 12:00", 900, 1, "T2"), std::vector<std::string>{"3"});
    EXPECT_EQ(root->NumDataFiles(), 2);
}

TEST(CsvSource, SpanEndIsTheLastValidRowOfABigLastFile) {
    // Over 64 KiB of rows, then damaged lines: the end is the last valid row.
    std::string rows = "Date,Time,A\n";
    for (int m = 0; m < 4000; ++m) {
        char line[64];
        std::snprintf(line, sizeof line, "2005-03-%02d,%02d:%02d,%d\n", 1 + m / 1440, m / 60 % 24, m % 60, m);
        rows += line;
    }
    TempDir dir;
    dir.Write("a.csv", rows + "2005-03-09,00:00,broken\nnot a row\n");
    auto src = OpenCsv(dir);
    ASSERT_TRUE(src);
    // The "broken" row has a valid date and time: it is a row without values.
    EXPECT_EQ(FormatIsoDateTime(src->End(-1)), "2005-03-09 00:00:00");

    // A tail of 64 KiB without any valid row: the whole file is read.
    TempDir junk;
    junk.Write("a.csv", rows + std::string(70000, 'x') + "\n" + std::string(100, '\n'));
    auto src2 = OpenCsv(junk);
    ASSERT_TRUE(src2);
    EXPECT_EQ(FormatIsoDateTime(src2->End(-1)), "2005-03-03 18:39:00");
}

TEST(CsvSource, APipeNamedLikeACsvFileIsSkippedWithoutWaiting) {
    TempDir dir;
    dir.Write("a.csv", "Date,Time,T1\n2005-03-01,12:00,1\n");
    ASSERT_TRUE(MakePipe(dir.file("b.csv")));
    std::unique_ptr<TVDs> src;
    EXPECT_TRUE(FinishesWithoutWaitingOnPipes([&] { src = OpenCsv(dir); }, {dir.file("b.csv")}));
    ASSERT_TRUE(src);
    EXPECT_EQ(src->NumDataFiles(), 1);
}

// Files whose headers name the columns C<first> ... C<first + count - 1>,
// 500 to a file (a header line holds at most 3,998 characters).  File i has
// one row, at 00:00 plus i minutes, whose value in every column is its number.
int WriteWideFiles(const TempDir& dir, const std::string& sub, int first, int count) {
    int file = 0;
    for (; file * 500 < count; ++file) {
        char time[32];
        std::snprintf(time, sizeof time, "2005-03-01,%02d:%02d", file / 60, file % 60);
        std::string header = "Date,Time", row = time;
        for (int c = first + file * 500; c < first + std::min(count, (file + 1) * 500); ++c) {
            header += ",C" + std::to_string(c);
            row += "," + std::to_string(c);
        }
        dir.Write(sub + "/" + std::to_string(file) + ".csv", header + "\n" + row + "\n");
    }
    return file;
}

TEST(CsvSource, ATreeTakesAtMost32767SeriesAndRefusesASourceBeyondThat) {
    TempDir dir;
    const int files = WriteWideFiles(dir, "all", 0, kMaxSeries);
    WriteWideFiles(dir, "same", 0, 10);       // adds nothing new
    WriteWideFiles(dir, "one", kMaxSeries, 1);  // one more
    WriteWideFiles(dir, "over", 0, kMaxSeries + 1);

    EXPECT_EQ(TVDs::NewSource(nullptr, dir.path() + "over", "*.csv", "", "CSV", 0), nullptr);
    EXPECT_EQ(TVDs::LastFailure(), "too many series: " + dir.path() + "over/*.csv adds 32768 to the 0 the tree has; "
                                   "it holds at most 32767");

    std::unique_ptr<TVDs> root(TVDs::NewSource(nullptr, dir.path() + "all", "*.csv", "", "CSV", 0));
    ASSERT_TRUE(root);
    ASSERT_EQ(root->RootWidth(), kMaxSeries);
    EXPECT_NE(TVDs::NewSource(root.get(), dir.path() + "same", "*.csv", "", "CSV", 0), nullptr);
    EXPECT_EQ(TVDs::NewSource(root.get(), dir.path() + "one", "*.csv", "", "CSV", 0), nullptr);
    EXPECT_EQ(TVDs::LastFailure(), "too many series: " + dir.path() + "one/*.csv adds 1 to the 32767 the tree has; "
                                   "it holds at most 32767");
    EXPECT_EQ(root->RootWidth(), kMaxSeries);
    EXPECT_EQ(root->NumSources(), 2);
    // Every series lands in its own slot of the caller's arrays: grid row i
    // takes the row of file i.
    std::vector<int> slotOf(kMaxSeries, -1);
    for (int k = 0; k < kMaxSeries; ++k) slotOf[std::stoi(root->RootSeriesName(k).substr(1))] = k;
    std::vector<double> val(kMaxSeries, -1.0);
    std::vector<uint8_t> ok(kMaxSeries, 0);
    root->RootInitExpansion(At("2005-03-01 00:00"), 60, val.data(), ok.data());
    for (int file = 0; file < files; ++file) {
        std::fill(ok.begin(), ok.end(), 0);
        root->RootNextRow();
        for (int c = file * 500; c < std::min(kMaxSeries, (file + 1) * 500); ++c) {
            ASSERT_GE(slotOf[c], 0) << c;
            ASSERT_EQ(ok[slotOf[c]], kFlagValue) << c;
            ASSERT_EQ(val[slotOf[c]], c) << c;
        }
    }
}

TEST(CsvSource, ALineIsARowExactlyWhenItsFieldsMakeOne) {
    // The second row's line in its many spellings: a valid row hands over
    // its value of A (or none); a line that is no row is skipped, so the row
    // before (A = 1) goes on.  Logger lines are read at fixed places, every
    // other line through the comma-text rules: both must agree.
    struct Case {
        std::string line;
        std::string a;  // A at 00:15
    };
    const Case cases[] = {
        {"2024-01-01,00:15,7", "7"},
        {"2024-01-01,00:15:00,7", "7"},
        {"2024-01-01,00:15:00,7,8", "7"},
        {"2024-01-01,00:15,", ""},           // an empty value field: a row without A
        {"2024-01-01,00:15,,7", ""},
        {"2024-01-01,00:15, 7", "7"},
        {"2024-01-01,00:15,  ", "1"},        // only blanks after the comma: two fields, no row
        {"2024-01-01,00:15", "1"},
        {"2024-01-01,00:15:00", "1"},
        {"2024-01-01,00:15 7", "7"},          // a blank ends the time field
        {"2024-01-01, 00:15,7", "7"},
        {" 2024-01-01,00:15,7", "7"},
        {"\"2024-01-01\",\"00:15\",\"7\"", "7"},
        {"2024-01-01,00:15,\"7\"", "7"},
        {"2024-1-1,0:15,7", "7"},
        {"2024-01-01,24:15,7", "1"},          // no such hour
        {"2024-01-01,00:15:60,7", "1"},
        {"2024-01-01;00:15;7", "1"},
        {"2024-01-01,00:15x,7", "1"},
        {"2024-01-0a,00:15,7", "1"},
        {std::string("2024-01-01,00:15,\0" "7", 18), ""},  // a NUL ends the text after an empty field
    };
    for (const Case& c : cases) {
        TempDir dir;
        dir.Write("a.csv", "Date,Time,A\n2024-01-01,00:00,1\n" + c.line + "\n");
        auto src = OpenCsv(dir);
        ASSERT_TRUE(src) << c.line;
        EXPECT_EQ(Expand(*src, "2024-01-01 00:00", 900, 2, "A"), (std::vector<std::string>{"1", c.a})) << c.line;
    }
}
