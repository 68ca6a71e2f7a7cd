// The report rows' cells and the grid the window shows them in.
#include <algorithm>

#include "airspace/airspace.h"
#include "airspace/daytime.h"
#include "airspace/reportswitches.h"
#include "expr/evalstate.h"
#include "platform/formats.h"
#include "sites/site.h"
#include "util/textutil.h"

namespace faldmark {

namespace {

// The cell text used when a view's mean cannot be formed.
const QString kNotAvailable = QStringLiteral("N/A");

// Report and batch cells: 5 significant digits, the column's decimals.
QString FormatCell(double value, int decimals) {
    return QString::fromStdString(rillog::FormatFixed(value, 5, decimals));
}

// A case-insensitive substring test: the short name "Pigs" contains "pigs".
bool Contains(const QString& shortName, const char* word) {
    return shortName.toLower().contains(QLatin1String(word));
}

}  // namespace

// Returns at once once the report is computed. Otherwise it loads the grid at the report interval,
// evaluates daily values, and gives each view without cells the mean of its last days for every
// item.
void TAirspace::ComputeReport() {
    if (ReportComputed()) return;
    TEvalState& state = State();
    ReportRange(RangeStart, RangeEnd);
    LoadGrid(state.ReportInterval, false, true);
    EvalDaily(EvalMode::Daily);

    // The first column whose short name contains "pigs" is the head count that water and feed
    // columns depend on.
    const TReportDI* pigs = nullptr;
    for (const auto& item : ReportItems)
        if (Contains(item->ShortName, "pigs")) {
            pigs = item.get();
            break;
        }

    for (TView& view : Views) {
        if (!view.Cells.isEmpty()) continue;
        const int days = WholeDays(view.End - view.Start);
        // With BatchDays 30, a 7-day view reads days 23..29, while a 30-day view with BatchDays 20
        // starts at day 0.
        const int first = std::max(0, BatchDays - days);
        for (const auto& item : ReportItems) {
            // A water or feed column needs a valid, non-zero pig count on every day, or its cell
            // is N/A.
            const bool perPig = pigs && (Contains(item->ShortName, "water") || Contains(item->ShortName, "feed"));
            // A view of zero or negative length is N/A, which also avoids dividing by zero.
            bool failed = days <= 0;
            double sum = 0;
            for (int d = first; d < first + days && !failed; ++d) {
                // A day the load does not hold (a range the views do not
                // share) counts as a day without data.
                if (d >= static_cast<int>(item->DailyValues.size())) {
                    // For other columns a missing day adds nothing yet still counts in the
                    // divisor: 5 held days in a 7-day view give their sum over 7.
                    failed = perPig;
                    continue;
                }
                if (perPig) {
                    const size_t p = static_cast<size_t>(d);
                    if (p >= pigs->DailyValues.size() || !pigs->DailyValid[p] || pigs->DailyValues[p] == 0) {
                        failed = true;
                        break;
                    }
                }
                sum += item->DailyValues[static_cast<size_t>(d)];
            }
            const QString cell = failed ? kNotAvailable : FormatCell(sum / days, item->Decimals);
            view.Cells << cell;
            // WidestText keeps the longest cell text seen for the column.
            if (cell.size() > item->WidestText.size()) item->WidestText = cell;
        }
    }
    // The rows are needed no longer; a chart or batch loads its own.
    FreeSeriesData();
}

// The first call computes the report, loads the batches and sorts them. Later calls only rebuild
// the grid, so batches are not reloaded. The width count adds the caption and filler columns.
const TReportGrid& TAirspace::PresentReport(int defaultColWidth) {
    SwitchToISO();
    if (!ReportReady) {
        ComputeReport();
        ReportReady = true;
        FreeSeriesData();
        Batches = LoadBatches();
        SortBatchesNewestFirst();
    }
    FillGrid();
    ApplyColWidths(defaultColWidth, static_cast<int>(ReportItems.size()) + 2);
    return Grid;
}

void TAirspace::SortBatchesNewestFirst() {
    // A stable sort keeps load order among batches with the same start date.
    std::stable_sort(Batches.begin(), Batches.end(),
                     [](const auto& a, const auto& b) { return a->Start > b->Start; });
}

const TReportGrid& TAirspace::FillGrid() {
    // The switch follows the airspace shown, so that "Show Batches" always
    // flips what this airspace shows.
    const bool show = site_.SiteIni->ReadBool(Name, QStringLiteral("ShowBatches"), false);
    ReportSwitches().ShowBatches = show;
    Grid = BuildGrid(show);
    return Grid;
}

QString TAirspace::DrawnCell(const TView& view, int item) const {
    const QString value = view.Cells.value(item);
    const QString& units = ReportItems.at(static_cast<size_t>(item))->Units;
    // A value "12.5" with units "kg" draws as "12.5 kg"; an empty value stays empty.
    return value.isEmpty() || units.isEmpty() ? value : value + u' ' + units;
}

TReportGrid TAirspace::BuildGrid(bool withBatches) const {
    TReportGrid grid;
    QStringList header{QString()};
    for (const auto& item : ReportItems) header << item->ShortName;
    header << QString();
    grid.Rows.push_back(header);
    for (const TView& view : Views) {
        QStringList row{view.Name};
        for (size_t i = 0; i < ReportItems.size(); ++i)
            row << view.Cells.value(static_cast<qsizetype>(i)) + ReportItems[i]->Units;
        row << QString();
        grid.Rows.push_back(row);
    }
    grid.ViewRows = static_cast<int>(Views.size());
    if (withBatches) {
        for (const auto& batch : Batches) {
            QStringList row;
            // Takes the date cell plus one cell per report column; cells a batch lacks come back
            // empty.
            for (size_t c = 0; c <= ReportItems.size(); ++c) row << batch->Cells.value(static_cast<qsizetype>(c));
            row << QString();
            grid.Rows.push_back(row);
        }
        // BatchRows stays 0 when batches are hidden.
        grid.BatchRows = static_cast<int>(Batches.size());
    }
    return grid;
}

}  // namespace faldmark
