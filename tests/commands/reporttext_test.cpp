// The report's CSV file and clipboard texts: units dropped and N/A empty on
// the clipboard, cells as shown in the file, batch rows only when shown,
// and the overview's three heading lines.
#include <gtest/gtest.h>

#include "airspace/overview.h"
#include "commands/reporttext.h"
#include "sitefixture.h"

using namespace faldmark;
using namespace faldmark::test;

namespace {

// Ten days from 1 January 2024: T is the day's number, 100 pigs but none on
// 6 January, 5 m3 of water a quarter-hour.  Water needs pigs on every day
// of a period, so from the 7-day view on it is N/A.
TAirspace& OpenTenDays(SiteFixture& f) {
    f.WriteSiteIni("ReportCols=Temp,Pigs,Water_Total\n", {"House 1 (H1)"},
                   "[Report Columns]\nTemp=@AVE(#T)[1,C,Mean temperature,,,]\nPigs=@LAST(#PIGS)[0]\n"
                   "Water_Total=@TOTAL(#W)[0,m3]\n");
    f.WriteCsv({"H1T", "H1PIGS", "H1W"}, Day(2024, 1, 1), 96 * 10, [](size_t s, int r) -> std::string {
        const int day = r / 96;
        if (s == 0) return std::to_string(day + 1);
        if (s == 1) return day == 5 ? "0" : "100";
        return "5";
    });
    f.Open();
    TAirspace& a = f.Airspace();
    a.MakeCurrent();
    a.PresentReport();
    return a;
}

QStringList LinesOf(const QString& text) {
    EXPECT_TRUE(text.endsWith(u'\n'));
    return text.chopped(1).split(u'\n');
}

}  // namespace

TEST(CopiedCell, UnitsAndTextsAfterTheLastDigitAreDropped) {
    const struct {
        const char *cell, *units, *copied;
    } cases[] = {
        {"21.5C", "C", "21.5"},  {"21.5 C", "C", "21.5"}, {"N/A", "C", ""},      {"N/A m3", "m3", ""},
        {"12.5m3", "m3", "12.5"}, {"-3 h", "h", "-3"},    {"7", "", "7"},        {"", "", ""},
        {"40 ", "", "40"},        {"1.2 kg/d", "", "1.2"}, {"2024-01-05", "", "2024-01-05"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CopiedCell(QString::fromUtf8(c.cell), QString::fromUtf8(c.units)).toStdString(), c.copied) << c.cell;
}

TEST(ReportText, CopyReportDropsUnitsAndLeavesNAEmpty) {
    SiteFixture f;
    TAirspace& a = OpenTenDays(f);
    ASSERT_EQ(a.Views.size(), 5u);
    ASSERT_EQ(a.Views[1].Cells, (QStringList{"6.0", "86", "N/A"}));
    const QStringList lines = LinesOf(CopyReportText(a, a.BuildGrid(false), IsoFormats()));
    ASSERT_EQ(lines.size(), 6);
    EXPECT_EQ(lines[0], QStringLiteral("\tTemp\tPigs\tWater"));
    EXPECT_EQ(lines[1], a.Views[0].Name + QStringLiteral("\t9.0\t100\t480"));
    EXPECT_EQ(lines[2], a.Views[1].Name + QStringLiteral("\t6.0\t86\t"));
    EXPECT_FALSE(lines.join(u'\n').contains(QStringLiteral("m3")));
}

TEST(ReportText, SaveDataWritesTheCellsAsShownAndBatchesOnlyWhenShown) {
    SiteFixture f;
    TAirspace& a = OpenTenDays(f);
    ASSERT_TRUE(a.DefineBatch(Day(2024, 1, 1), Day(2024, 1, 3)));
    ASSERT_EQ(a.Batches.size(), 1u);

    const QStringList hidden = LinesOf(SaveDataText(a, false));
    ASSERT_EQ(hidden.size(), 6);  // the heading and the five views
    EXPECT_EQ(hidden[0], QStringLiteral(",Temp,Pigs,Water"));
    EXPECT_EQ(hidden[1], a.Views[0].Name + QStringLiteral(",9.0 C,100,480 m3"));
    EXPECT_EQ(hidden[2], a.Views[1].Name + QStringLiteral(",6.0 C,86,N/A m3"));

    const QStringList shown = LinesOf(SaveDataText(a, true));
    ASSERT_EQ(shown.size(), 7);
    EXPECT_EQ(shown.mid(0, 6), hidden);
    EXPECT_EQ(shown[6], a.Batches[0]->Cells.join(u','));
    // A column without units has no blank after its mean.
    EXPECT_EQ(shown[6], QStringLiteral("2024-01-01,2.0 C,100,480 m3"));

    // The batch row on the clipboard: its date kept, the means without units.
    const QStringList copied = LinesOf(CopyReportText(a, a.BuildGrid(true), IsoFormats()));
    ASSERT_EQ(copied.size(), 7);
    EXPECT_EQ(copied[6], QStringLiteral("2024-01-01\t2.0\t100\t480"));
}

TEST(ReportText, CopyOverviewHasThreeHeadingLinesThenTheGrid) {
    SiteFixture f;
    TAirspace& a = OpenTenDays(f);
    (void)a;
    TOverview overview;
    overview.Show(*f.site, 1);  // 7 days
    const QStringList lines = LinesOf(CopyOverviewText(overview, QStringLiteral("Hill Farm"), IsoFormats()));
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines[0], QStringLiteral("Site:\tHill Farm"));
    EXPECT_EQ(lines[1], QStringLiteral("Start:\t2024-01-03"));
    EXPECT_EQ(lines[2], QStringLiteral("End:\t2024-01-10"));
    // No cell keeps a blank: not the heading's first, not the name's last.
    EXPECT_EQ(lines[3], QStringLiteral("\tTemp\tPigs\tWater"));
    EXPECT_EQ(lines[4], QStringLiteral("House 1\t6.0\t86\t"));
}

TEST(ReportText, CopiesFollowTheFormatsGivenAndSaveDataKeepsTheFilesOnes) {
    SiteFixture f;
    TAirspace& a = OpenTenDays(f);
    ASSERT_TRUE(a.DefineBatch(Day(2024, 1, 1), Day(2024, 1, 3)));
    const TFormatSettings german = FormatSettingsFromLocale(QLocale(QLocale::German, QLocale::Germany));

    const QStringList copied = LinesOf(CopyReportText(a, a.BuildGrid(true), german));
    ASSERT_EQ(copied.size(), 7);
    EXPECT_EQ(copied[1], a.Views[0].Name + QStringLiteral("\t9,0\t100\t480"));
    EXPECT_EQ(copied[6], QStringLiteral("01.01.24\t2,0\t100\t480"));

    TOverview overview;
    overview.Show(*f.site, 1);
    const QStringList lines = LinesOf(CopyOverviewText(overview, QStringLiteral("Hill Farm"), german));
    EXPECT_EQ(lines[1], QStringLiteral("Start:\t03.01.24"));
    EXPECT_EQ(lines[2], QStringLiteral("End:\t10.01.24"));
    EXPECT_EQ(lines[4], QStringLiteral("House 1\t6,0\t86\t"));

    // The file is the same whatever the user's formats.
    const QStringList saved = LinesOf(SaveDataText(a, true));
    EXPECT_EQ(saved[1], a.Views[0].Name + QStringLiteral(",9.0 C,100,480 m3"));
    EXPECT_EQ(saved[6], QStringLiteral("2024-01-01,2.0 C,100,480 m3"));
}
