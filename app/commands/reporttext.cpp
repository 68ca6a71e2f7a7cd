/*
 * Turns an airspace's report grid and an overview grid into text for other programs: a
 * comma-separated Save Data file and tab-separated clipboard texts. Every path starts from a
 * TReportGrid whose row 0 is the heading, rows 1..ViewRows are the views, and the batch rows
 * follow. View cells are taken again from TAirspace::DrawnCell rather than from the grid.
 * TabbedGrid does the shared clipboard work of trimming cells and reducing each value cell to its
 * figures through CopiedCell.
 */
#include "commands/reporttext.h"

#include <QStringList>

#include "airspace/airspace.h"
#include "airspace/overview.h"
#include "platform/commatext.h"
#include "platform/formats.h"

namespace faldmark {

namespace {

// Row cells without the filler column.
QStringList WithoutFiller(const QStringList& row) { return row.mid(0, row.size() - 1); }

// Rows for the clipboard, tab-separated: no cell keeps blanks around it
// (the overview's heading begins with one); in every row but the heading,
// each cell after the first as CopiedCell leaves it, its figures in fs.
QString TabbedGrid(const std::vector<QStringList>& rows, const QStringList& units, const TFormatSettings& fs) {
    QStringList lines;
    // Row 0 and each row's first cell are only trimmed; other cells go through CopiedCell. Column
    // c reads units.value(c - 1) because column 0 is the row label; past the end of units, value
    // gives an empty string, so no suffix is dropped.
    for (size_t r = 0; r < rows.size(); ++r) {
        // A copy is taken, so the caller's rows are not changed.
        QStringList cells = rows[r];
        for (qsizetype c = 0; c < cells.size(); ++c)
            cells[c] = r > 0 && c > 0 ? LocalNumbers(CopiedCell(cells[c], units.value(c - 1)), fs) : cells[c].trimmed();
        lines << cells.join(u'\t');
    }
    // Each row ends with a newline, the last one included.
    return lines.join(u'\n') + u'\n';
}

}  // namespace

QString SaveDataText(const TAirspace& airspace, bool withBatches) {
    // The grid supplies the heading and the batch rows; the view rows are written from DrawnCell
    // instead.
    const TReportGrid grid = airspace.BuildGrid(withBatches);
    // The headings are joined as comma text, and its double quotes are stripped afterwards.
    QString text = JoinCommaText(WithoutFiller(grid.Rows[0])).remove(u'"') + u'\n';
    for (const TView& view : airspace.Views) {
        text += view.Name;
        // One cell for each report item, each after a comma, in the same order as the heading's
        // columns.
        for (int i = 0; i < static_cast<int>(airspace.ReportItems.size()); ++i)
            text += u',' + airspace.DrawnCell(view, i);
        text += u'\n';
    }
    // Batch rows begin after the heading and the view rows. With 3 views, batch 0 is row 4. Their
    // cells are joined with bare commas, with no quoting.
    for (int b = 0; b < grid.BatchRows; ++b) text += WithoutFiller(grid.Rows[static_cast<size_t>(grid.ViewRows + 1 + b)]).join(u',') + u'\n';
    return text;
}

std::vector<QStringList> ShownRows(const TAirspace& airspace, const TReportGrid& grid) {
    std::vector<QStringList> rows = grid.Rows;
    for (int v = 0; v < grid.ViewRows && v < static_cast<int>(airspace.Views.size()); ++v) {
        // Row v + 1 because row 0 is the heading.
        QStringList& row = rows[static_cast<size_t>(v) + 1];
        // The i + 1 < row.size() bound keeps every write inside the row, even when the row has
        // fewer cells than there are report items.
        for (int i = 0; i < static_cast<int>(airspace.ReportItems.size()) && i + 1 < row.size(); ++i)
            row[i + 1] = airspace.DrawnCell(airspace.Views[static_cast<size_t>(v)], i);
    }
    return rows;
}

QString CopiedCell(const QString& cell, const QString& units) {
    QString text = cell.trimmed();
    const QString suffix = units.trimmed();
    // The units are dropped only when the cell ends with them. For "7.0 ppm" with units "ppm", the
    // result is "7.0 ".
    if (!suffix.isEmpty() && text.endsWith(suffix)) text.chop(suffix.size());
    qsizetype end = text.size();
    while (end > 0 && !text[end - 1].isDigit()) --end;
    return text.left(end);
}

QString CopyReportText(const TAirspace& airspace, const TReportGrid& grid, const TFormatSettings& fs) {
    QStringList units;
    for (const auto& item : airspace.ReportItems) units << item->Units;
    std::vector<QStringList> rows;
    // The filler is dropped here, so column c of each row lines up with units[c - 1] in
    // TabbedGrid.
    for (const QStringList& row : grid.Rows) rows.push_back(WithoutFiller(row));
    // A batch row begins with its start date.
    for (int b = 0; b < grid.BatchRows && b < static_cast<int>(airspace.Batches.size()); ++b) {
        // Both bounds are checked so that a grid and a batch list of different sizes cannot index
        // past either one.
        QStringList& row = rows[static_cast<size_t>(grid.ViewRows + 1 + b)];
        if (!row.isEmpty()) row[0] = DateToStr(airspace.Batches[static_cast<size_t>(b)]->Start, fs);
    }
    return TabbedGrid(rows, units, fs);
}

QString CopyOverviewText(const TOverview& overview, const QString& siteName, const TFormatSettings& fs) {
    QStringList units;
    for (const auto& column : overview.Columns) units << column->Units;
    // Three heading lines, each holding a label, a tab and a value, come before the grid.
    const QString heading = QStringLiteral("Site:\t") + siteName + QStringLiteral("\nStart:\t") +
                            DateTimeToStr(overview.PeriodStart, fs) + QStringLiteral("\nEnd:\t") +
                            DateTimeToStr(overview.PeriodEnd, fs) + u'\n';
    // The overview's rows go to TabbedGrid as they stand, with its columns' units.
    return heading + TabbedGrid(overview.Grid.Rows, units, fs);
}

}  // namespace faldmark
