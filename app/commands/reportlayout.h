// The report grid on paper: per page the title centred over a rule, the
// grid's rows in its columns, and a rule over the footer "Side: p of n".
// The sheet is laid out in tenths of a millimetre from the top left corner
// of the printable area, y growing downwards; the grid's columns take
// 0.3 mm per screen pixel, all of them (and their text) scaled down
// together when the page is too narrow, never enlarged.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace faldmark {

class TAirspace;

// The printout's title: the site's caption, " / " and the airspace's name.
QString ReportPrintTitle(const TAirspace& airspace);

struct TReportPrintLayout {
    // Lengths in tenths of a millimetre.
    static constexpr int kLeft = 100;          // left edge of the text and rules
    static constexpr int kTopMargin = 100;     // above the first line
    static constexpr int kBottomMargin = 200;  // below the last line
    static constexpr int kLineHeight = 36;
    static constexpr int kCellFont = 32, kTitleFont = 48, kFooterFont = 36;  // character cell heights
    static constexpr int kRulePen = 5;
    static constexpr int kTitleTop = 120;
    static constexpr int kHeadRule = 200;
    static constexpr int kFirstLine = kTopMargin + 110;
    // Room kept between the last line's text and the rule over the footer,
    // which the rule's pen would otherwise strike through on some sheet
    // heights.
    static constexpr int kRuleClearance = 10;

    // The usable height and width: the sheet less 2 cm each way.
    int Height = 0, Width = 0;
    int RowsPerPage = 1, Pages = 1;
    // Printed width of each printed column (the grid's columns but the
    // last, an on-screen filler), and the scale applied to them (<= 1).
    std::vector<int> ColumnWidths;
    double Scale = 1;

    // The cells' character height: kCellFont, shrunk with the columns of a
    // grid scaled down so that neighbouring cells do not run into each other.
    int CellFontHeight() const;
    int RuleRight() const { return Width + kLeft; }
    int FootRule() const { return kTopMargin + Height - kBottomMargin; }
    int FooterTop() const { return Height - 50; }
    // Title and footer are centred on this.
    int CentreX() const { return Width / 2 + kLeft; }
    // Top of the text of the page's line 1 ... RowsPerPage.
    int LineTop(int line) const { return kFirstLine + (line - 1) * kLineHeight; }
    int ColumnLeft(int column) const;
    // The grid row printed on line 1 ... RowsPerPage of page 1 ... Pages,
    // or -1 when the grid has no such row.
    int GridRow(int page, int line, int rowCount) const;
    QString Footer(int page) const;
};

// pageWidthMm and pageHeightMm: the printable area; screenWidths: the
// grid's column widths in pixels, the filler last; rowCount: the grid's
// rows, the heading row included (it prints as the first row of page 1).
TReportPrintLayout LayOutReportPrint(double pageWidthMm, double pageHeightMm, const std::vector<int>& screenWidths,
                                     int rowCount);

struct TPrintedCell {
    int X = 0, Top = 0;  // tenths of a millimetre
    QString Text;
};

// What page 1 ... Pages holds of the grid's rows (each row's cells, the
// filler's included or not): the printed columns' texts with their
// places.
std::vector<TPrintedCell> PageCells(const TReportPrintLayout& layout, const std::vector<QStringList>& rows, int page);

}  // namespace faldmark
