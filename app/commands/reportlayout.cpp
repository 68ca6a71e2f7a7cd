/*
 * Computes the printed report's geometry in tenths of a millimetre. LayOutReportPrint derives rows
 * per page, page count, scale and column widths from the printable area and the screen widths.
 * PageCells then uses GridRow and LineTop to place one page's texts. The layout holds no rows, so
 * PageCells must get the same rows whose count set Pages.
 */
#include "commands/reportlayout.h"

#include <algorithm>
#include <cmath>

#include "airspace/airspace.h"
#include "sites/site.h"

namespace faldmark {

QString ReportPrintTitle(const TAirspace& airspace) {
    return airspace.Site().Caption() + QStringLiteral(" / ") + airspace.Name;
}

int TReportPrintLayout::ColumnLeft(int column) const {
    int x = kLeft;
    // Columns past the last width add nothing, so a large index gives the right edge of the last
    // printed column.
    for (int c = 0; c < column && c < static_cast<int>(ColumnWidths.size()); ++c) x += ColumnWidths[static_cast<size_t>(c)];
    return x;
}

int TReportPrintLayout::CellFontHeight() const {
    return std::max(1, static_cast<int>(std::lround(kCellFont * Scale)));
}

int TReportPrintLayout::GridRow(int page, int line, int rowCount) const {
    if (page < 1 || line < 1 || line > RowsPerPage) return -1;
    const int row = (page - 1) * RowsPerPage + line - 1;
    return row < rowCount ? row : -1;
}

QString TReportPrintLayout::Footer(int page) const {
    return QStringLiteral("Side: %1 of %2").arg(page).arg(Pages);
}

TReportPrintLayout LayOutReportPrint(double pageWidthMm, double pageHeightMm, const std::vector<int>& screenWidths,
                                     int rowCount) {
    TReportPrintLayout l;
    // Whole millimetres times ten, less 2 cm: a 190.7 mm height gives 1900 - 200 = 1700.
    l.Height = static_cast<int>(std::trunc(pageHeightMm)) * 10 - 200;
    l.Width = static_cast<int>(std::trunc(pageWidthMm)) * 10 - 200;
    // A sheet too small for a single line still prints one per page.
    l.RowsPerPage = std::max(1, (l.Height - TReportPrintLayout::kTopMargin - TReportPrintLayout::kBottomMargin -
                                 TReportPrintLayout::kRuleClearance) /
                                    TReportPrintLayout::kLineHeight);
    // From 1700: (1700 - 100 - 200 - 10) / 36 = 38 rows per page; 100 rows then take (100 + 37) /
    // 38 = 3 pages, and no rows still give one page.
    l.Pages = std::max(1, (rowCount + l.RowsPerPage - 1) / l.RowsPerPage);

    // The last width is the filler and is dropped; an empty list prints no columns.
    const size_t printed = screenWidths.empty() ? 0 : screenWidths.size() - 1;
    long long pixels = 0;
    for (size_t c = 0; c < printed; ++c) pixels += std::max(0, screenWidths[c]);
    // 0.3 mm per pixel is 3 tenths; 1000 pixels want 3000 tenths, so on a width of 2570 Scale is
    // 0.857. Without pixels or width it stays 1.
    if (pixels > 0 && l.Width > 0) l.Scale = std::min(1.0, l.Width / (3.0 * static_cast<double>(pixels)));
    for (size_t c = 0; c < printed; ++c)
        l.ColumnWidths.push_back(static_cast<int>(std::trunc(3.0 * std::max(0, screenWidths[c]) * l.Scale)));
    return l;
}

std::vector<TPrintedCell> PageCells(const TReportPrintLayout& layout, const std::vector<QStringList>& rows, int page) {
    std::vector<TPrintedCell> cells;
    const int columns = static_cast<int>(layout.ColumnWidths.size());
    for (int line = 1; line <= layout.RowsPerPage; ++line) {
        const int row = layout.GridRow(page, line, static_cast<int>(rows.size()));
        if (row < 0) break;
        const QStringList& texts = rows[static_cast<size_t>(row)];
        int x = TReportPrintLayout::kLeft;
        for (int c = 0; c < columns; ++c) {
            const QString text = texts.value(c);
            // Empty texts are skipped but x still moves on, so later cells keep their columns; a
            // short row gives empty texts.
            if (!text.isEmpty()) cells.push_back({x, layout.LineTop(line), text});
            x += layout.ColumnWidths[static_cast<size_t>(c)];
        }
    }
    return cells;
}

}  // namespace faldmark
