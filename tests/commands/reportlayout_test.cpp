// The report's printed pages: how many rows a sheet takes, which rows go on
// which page and where, the footer's page count, and a grid too wide for
// the sheet scaled down while a narrow one keeps 0.3 mm per pixel.
#include <gtest/gtest.h>

#include <cmath>

#include "commands/reportlayout.h"
#include "qtprint.h"

using namespace faldmark;

namespace {

std::vector<QStringList> Rows(int count, int columns) {
    std::vector<QStringList> rows;
    for (int r = 0; r < count; ++r) {
        QStringList row;
        for (int c = 0; c < columns; ++c) row << QStringLiteral("r%1c%2").arg(r).arg(c);
        row << QStringLiteral("filler");
        rows.push_back(row);
    }
    return rows;
}

}  // namespace

TEST(ReportLayout, SheetSizesGiveTheUsableAreaRowsPerPageAndPageCount) {
    struct Case {
        double widthMm, heightMm;
        int rows;
        int height, width, rowsPerPage, pages;
    } cases[] = {
        {210.0, 314.9, 100, 2940, 1900, 73, 2},  // 73 rows a page: 100 rows on two pages
        {210.0, 314.9, 73, 2940, 1900, 73, 1},
        {210.0, 314.9, 74, 2940, 1900, 73, 2},
        {210.0, 313.9, 100, 2930, 1900, 72, 2},  // one line fewer: it would touch the rule
        {210.0, 297.0, 100, 2770, 1900, 68, 2},  // A4 portrait
        {297.0, 210.0, 100, 1900, 2770, 44, 3},  // A4 landscape
        {297.0, 210.0, 7, 1900, 2770, 44, 1},
        {50.0, 45.0, 3, 250, 300, 1, 3},  // no room for a line: still one a page
    };
    for (const Case& c : cases) {
        const TReportPrintLayout l = LayOutReportPrint(c.widthMm, c.heightMm, {60, 40, 100}, c.rows);
        EXPECT_EQ(l.Height, c.height) << c.widthMm << "x" << c.heightMm;
        EXPECT_EQ(l.Width, c.width) << c.widthMm << "x" << c.heightMm;
        EXPECT_EQ(l.RowsPerPage, c.rowsPerPage) << c.widthMm << "x" << c.heightMm;
        EXPECT_EQ(l.Pages, c.pages) << c.widthMm << "x" << c.heightMm << " " << c.rows << " rows";
    }
}

TEST(ReportLayout, HundredRowsAtSeventyThreeAPageFillTwoPagesNumberedInTheFooter) {
    const std::vector<QStringList> rows = Rows(100, 3);
    const TReportPrintLayout l = LayOutReportPrint(210, 314, {80, 50, 50, 400}, 100);
    ASSERT_EQ(l.RowsPerPage, 73);
    ASSERT_EQ(l.Pages, 2);
    EXPECT_EQ(l.Footer(1), QStringLiteral("Side: 1 of 2"));
    EXPECT_EQ(l.Footer(2), QStringLiteral("Side: 2 of 2"));

    const std::vector<TPrintedCell> first = PageCells(l, rows, 1), second = PageCells(l, rows, 2);
    ASSERT_EQ(first.size(), 73u * 3);
    ASSERT_EQ(second.size(), 27u * 3);
    // The heading row opens page 1 only; page 2 goes on with row 73.
    EXPECT_EQ(first.front().Text, QStringLiteral("r0c0"));
    EXPECT_EQ(first.back().Text, QStringLiteral("r72c2"));
    EXPECT_EQ(second.front().Text, QStringLiteral("r73c0"));
    EXPECT_EQ(second.back().Text, QStringLiteral("r99c2"));
    // Line 1 is 21 mm down, each line 3.6 mm below the one before; the
    // columns start 1 cm in and take 0.3 mm per screen pixel.
    EXPECT_EQ(second.front().Top, 210);
    EXPECT_EQ(second.back().Top, 210 + 26 * 36);
    EXPECT_EQ(first[72 * 3].Top, 210 + 72 * 36);
    EXPECT_EQ(first[0].X, 100);
    EXPECT_EQ(first[1].X, 100 + 240);
    EXPECT_EQ(first[2].X, 100 + 240 + 150);
    EXPECT_TRUE(PageCells(l, rows, 3).empty());
}

TEST(ReportLayout, OnEverySheetTheLastLineEndsAboveTheFooterRuleAndTheFooterBelowIt) {
    for (int tenths = 1000; tenths <= 4500; tenths += 7) {
        const TReportPrintLayout l = LayOutReportPrint(210, tenths / 10.0, {80, 400}, 500);
        const int ruleTop = l.FootRule() - (TReportPrintLayout::kRulePen + 1) / 2;
        EXPECT_LE(l.LineTop(l.RowsPerPage) + TReportPrintLayout::kCellFont, ruleTop) << tenths / 10.0 << " mm";
        EXPECT_GT(l.FooterTop(), l.FootRule() + TReportPrintLayout::kRulePen) << tenths / 10.0 << " mm";
        // and no room wasted: one line more would not fit.
        EXPECT_GT(l.LineTop(l.RowsPerPage + 1) + TReportPrintLayout::kCellFont, ruleTop - 10) << tenths / 10.0 << " mm";
    }
}

TEST(ReportLayout, TheFillerColumnIsNeverPrinted) {
    const TReportPrintLayout l = LayOutReportPrint(297, 210, {80, 50, 50, 400}, 5);
    EXPECT_EQ(l.ColumnWidths, (std::vector<int>{240, 150, 150}));
    for (const TPrintedCell& cell : PageCells(l, Rows(5, 3), 1)) EXPECT_NE(cell.Text, QStringLiteral("filler"));
}

TEST(ReportLayout, AWideGridIsScaledDownToTheSheetAndANarrowOneIsNotEnlarged) {
    // A caption column and 30 columns of 70 pixels: 672 mm of paper at
    // 0.3 mm a pixel, far more than the 277 mm across an A4 landscape sheet.
    // Every column shrinks by the same factor.
    std::vector<int> wide{140};
    for (int c = 0; c < 30; ++c) wide.push_back(70);
    wide.push_back(900);  // the filler counts for nothing
    const TReportPrintLayout l = LayOutReportPrint(297, 210, wide, 6);
    ASSERT_EQ(l.ColumnWidths.size(), 31u);
    EXPECT_DOUBLE_EQ(l.Scale, 2770.0 / (3.0 * (140 + 30 * 70)));
    int total = 0;
    for (int w : l.ColumnWidths) total += w;
    EXPECT_LE(total, l.Width);
    EXPECT_GE(total, l.Width - 31);  // only the truncation of each column is lost
    EXPECT_NEAR(l.ColumnWidths[0], 2 * l.ColumnWidths[1], 1);
    EXPECT_EQ(l.ColumnLeft(31), 100 + total);
    // The text shrinks with the columns: 3.2 mm high at full size.
    EXPECT_EQ(l.CellFontHeight(), static_cast<int>(std::lround(32 * l.Scale)));
    EXPECT_LT(l.CellFontHeight(), 32);

    const TReportPrintLayout narrow = LayOutReportPrint(297, 210, {100, 60, 5000}, 6);
    EXPECT_EQ(narrow.Scale, 1.0);
    EXPECT_EQ(narrow.ColumnWidths, (std::vector<int>{300, 180}));
    EXPECT_EQ(narrow.CellFontHeight(), 32);
}
