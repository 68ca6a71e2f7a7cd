// The grid loader: the airspace's series expanded onto a regular time grid,
// the daily evaluation of the report columns over it, and the grid file.
#include <algorithm>
#include <cmath>

#include "airspace/airspace.h"
#include "airspace/daytime.h"
#include "airspace/reportswitches.h"
#include "expr/evalstate.h"
#include "expr/evaluate.h"
#include "logmgr/logmgr.h"
#include "platform/atomicfile.h"
#include "platform/commatext.h"
#include "platform/error.h"
#include "platform/formats.h"
#include "platform/screen.h"
#include "sites/site.h"

namespace faldmark {

TGridRows ExpandGrid(TMyLogMgr& logMgr, int interval, TDateTime loggedStart, size_t rows,
                     const std::vector<int>& indices, const std::function<void(size_t)>& progress) {
    // One slot per log column; InitExpansion is given these buffers and each NextRow refreshes
    // them, so they must live through the row loop.
    const size_t width = static_cast<size_t>(logMgr.GetWidth());
    std::vector<double> values(width, 0.0);
    std::vector<quint8> flags(width, 128);
    logMgr.InitExpansion(interval, values.data(), flags.data(), loggedStart);
    TGridRows grid;
    grid.Start = loggedStart;
    grid.Interval = interval;
    grid.Values.resize(width);
    grid.Flags.resize(width);
    // Marked wanted after InitExpansion, before the first row.
    std::vector<size_t> wanted;
    for (int index : indices) {
        // A negative or out-of-range index is skipped, and so is one whose flag is already 0, so
        // an index listed twice, e.g. by two airspaces reading the same series, is expanded once.
        if (index < 0 || static_cast<size_t>(index) >= width || flags[static_cast<size_t>(index)] == 0) continue;
        flags[static_cast<size_t>(index)] = 0;
        wanted.push_back(static_cast<size_t>(index));
        // Only wanted columns get row storage; the others stay empty vectors.
        grid.Values[static_cast<size_t>(index)].resize(rows);
        grid.Flags[static_cast<size_t>(index)].resize(rows);
    }
    grid.Times.resize(rows);
    for (size_t r = 0; r < rows; ++r) {
        // NextRow returns the row's logged time; the refreshed values are stored as floats.
        grid.Times[r] = logMgr.NextRow();
        for (size_t index : wanted) {
            grid.Values[index][r] = static_cast<float>(values[index]);
            grid.Flags[index][r] = flags[index];
        }
        // The callback gets the row index, not a percentage.
        if (progress) progress(r);
    }
    return grid;
}

const TGridRows* ReportRows(TSite& site, const std::function<void(int)>& progress) {
    // At 900 s a day holds 96 rows; an interval such as 7 s does not divide 86400 and gives null.
    const int interval = site.State().ReportInterval;
    // Rows on day boundaries line up with each airspace's own only when a
    // day holds whole rows.
    if (interval <= 0 || 86400 % interval != 0) return nullptr;
    TDateTime start = 0, end = 0;
    std::vector<int> indices;
    bool any = false;
    for (const auto& airspace : site.Airspaces) {
        TDateTime s, e;
        airspace->ReportRange(s, e);
        // Each airspace's range is snapped to its own day boundaries; an empty range adds neither
        // dates nor series.
        s = WholeDays(s) + airspace->DayStart;
        e = WholeDays(e) + airspace->DayStart;
        if (e <= s) continue;
        // The rows cover the union of all ranges: the earliest start and the latest end.
        if (!any || s < start) start = s;
        if (!any || e > end) end = e;
        any = true;
        for (const auto& series : airspace->SeriesList)
            indices.push_back(site.LogMgr->IndexOfName(QString::fromStdString(series->Name)));
    }
    if (!any) return nullptr;
    // The grid is in logged time; LoadGrid adds TimeOffset back to each row time.
    const TDateTime loggedStart = start - site.State().TimeOffset;
    // Example: 31 days at 900 s make 31 × 96 = 2976 rows.
    const size_t rows = static_cast<size_t>(WholeDays(end - start)) * static_cast<size_t>(86400 / interval);
    size_t first = 0;
    if (!site.SharedRows || !site.SharedRows->Covers(loggedStart, interval, rows, indices, first)) {
        // The old rows are dropped before expanding, so two full grids are never held together.
        site.SharedRows.reset();  // its memory is free before the new load
        // Progress is reported every tenth of the rows; with fewer than 10 rows the step is 0 and
        // nothing is reported.
        const size_t step = rows / 10;
        site.SharedRows = std::make_unique<TGridRows>(
            ExpandGrid(*site.LogMgr, interval, loggedStart, rows, indices, [&](size_t r) {
                if (progress && step > 0 && r % step == 0) progress(static_cast<int>(r * 100 / rows));
            }));
    }
    return site.SharedRows.get();
}

void TAirspace::LoadGrid(int interval, bool forCharts, bool silent) {
    if (interval <= 0 || interval > 86400) throw Error(QStringLiteral("Invalid grid interval of %1 seconds").arg(interval));
    TEvalState& state = State();
    TMyLogMgr& logMgr = *site_.LogMgr;
    if (!silent) Screen().BeginBusy(QStringLiteral("Loading Data..."));
    // Ends the busy display on every exit from LoadGrid, a thrown error included.
    struct EndBusyAtExit {
        bool silent;
        ~EndBusyAtExit() {
            if (!silent) Screen().EndBusy();
        }
    } endBusy{silent};

    // Both ends are snapped to day boundaries before the day and row counts are taken.
    RangeEnd = WholeDays(RangeEnd) + DayStart;
    RangeStart = WholeDays(RangeStart) + DayStart;
    // A range that ends before it starts (a batch start after the last
    // data) loads nothing.
    state.NumDays = std::max(0, WholeDays(RangeEnd - RangeStart));
    const int rowsPerDay = 86400 / interval;
    state.RowCount = rowsPerDay * state.NumDays;
    const TDateTime endTime = logMgr.EndTime();
    // Rows past the log's end: a RangeEnd 0.25 day after the end at 900 s gives 0.25 × 96 = 24, so
    // RowsWithData is RowCount - 24.
    const int rowsAfterData =
        Later(RangeEnd, endTime) ? static_cast<int>(std::lround((RangeEnd - endTime) * rowsPerDay)) : 0;
    state.RowsWithData = state.RowCount - rowsAfterData;
    const size_t rows = static_cast<size_t>(state.RowCount);

    std::vector<int> indices;
    for (const auto& s : SeriesList) {
        // Every series is sized to the row count, even one unknown to the log manager; that one
        // keeps whatever Resize leaves, as its index is -1 below.
        s->Resize(rows);
        indices.push_back(logMgr.IndexOfName(QString::fromStdString(s->Name)));
    }
    const TDateTime loggedStart = RangeStart - state.TimeOffset;
    size_t first = 0;
    TGridRows own;
    const auto progress = [silent](int percent) {
        if (!silent) Screen().SetProgress(percent);
    };
    const TGridRows* grid = site_.SharedRows.get();
    // A report or batch load that the site's rows do not cover loads them
    // anew for every airspace at once: the log files are decoded whole
    // whatever is asked, so all airspaces cost what one costs.
    if ((!grid || !grid->Covers(loggedStart, interval, rows, indices, first)) && !forCharts &&
        interval == state.ReportInterval)
        grid = ReportRows(site_, progress);
    // Chart loads, other intervals, or a null result from ReportRows expand a private grid of
    // exactly these rows, so `first` is 0 there.
    if (!grid || !grid->Covers(loggedStart, interval, rows, indices, first)) {
        const size_t step = rows / 10;
        own = ExpandGrid(logMgr, interval, loggedStart, rows, indices, [&](size_t r) {
            if (!silent && step > 0 && r % step == 0) Screen().SetProgress(static_cast<int>(r * 100 / rows));
        });
        grid = &own;
        first = 0;
    }
    state.RowTimes.resize(rows);
    // `first` is the offset of RangeStart's row within the shared grid that Covers reported.
    for (size_t r = 0; r < rows; ++r) state.RowTimes[r] = grid->Times[first + r] + state.TimeOffset;
    for (size_t i = 0; i < SeriesList.size(); ++i) {
        if (indices[i] < 0) continue;
        const std::vector<float>& values = grid->Values[static_cast<size_t>(indices[i])];
        const std::vector<uint8_t>& flags = grid->Flags[static_cast<size_t>(indices[i])];
        for (size_t r = 0; r < rows; ++r) SeriesList[i]->SetRow(r, values[first + r], flags[first + r]);
    }

    // Only one group's expressions are prepared per load: charts or report columns.
    if (forCharts) {
        for (const auto& item : ChartItems)
            if (item->Expr) item->Expr->Prepare();
    } else {
        for (const auto& item : ReportItems)
            if (item->Expr) item->Expr->Prepare();
    }
    if (ReportSwitches().GridFile) WriteGridFile();
}

void TAirspace::ReportRange(TDateTime& start, TDateTime& end) const {
    // Views[3] is the 30-day view; its start is used when it is earlier than the batch start, and
    // the batch start alone when there are fewer than four views.
    start = Views.size() > 3 && Views[3].Start < BatchStart ? Views[3].Start : BatchStart;
    end = LastDay;
}

bool TAirspace::ReportComputed() const {
    // True as well when there are no views.
    return std::all_of(Views.begin(), Views.end(), [](const TView& v) { return !v.Cells.isEmpty(); });
}

void TAirspace::WriteGridFile() const {
    const TEvalState& state = State();
    QStringList header{QString()};
    for (const auto& s : SeriesList) header << QString::fromStdString(s->Name);
    QByteArray text = JoinCommaText(header).toUtf8() + '\n';
    for (size_t r = 0; r < state.RowTimes.size(); ++r) {
        QStringList fields{DateTimeToStr(state.RowTimes[r], LocaleFormats())};
        for (const auto& s : SeriesList) {
            // A flag of 1 counts as logged; any other value is written with an "X" before it.
            const bool logged = r < s->Flags.size() && s->Flags[r] == 1;
            const float v = r < s->Values.size() ? s->Values[r] : 0.0f;
            fields << (logged ? QString() : QStringLiteral("X")) + FloatToStr(v, Formats());
        }
        text += JoinCommaText(fields).toUtf8() + '\n';
    }
    WriteFileAtomically(site_.Folder + Name + QStringLiteral(".csv"), text, WriteRule::SiteFile());
}

void TAirspace::EvalDaily(EvalMode mode) {
    TEvalState& state = State();
    // NumDays comes from LoadGrid, which must run first; DefineBatch calls them in that order.
    const size_t days = static_cast<size_t>(std::max(0, state.NumDays));
    std::vector<TDataSeries*> series;
    for (const auto& s : SeriesList) series.push_back(s.get());
    std::vector<TExpr*> trees;
    for (const auto& item : ReportItems) {
        trees.push_back(item->Expr.get());
        if (mode == EvalMode::Daily) {
            item->DailyValues.assign(days, 0.0f);
            item->DailyValid.assign(days, 0);
        } else {
            item->BatchValues.assign(days, 0.0f);
        }
    }
    // `t` indexes ReportItems in the same order as `trees`; `day` runs within the NumDays sized
    // above.
    faldmark::EvalDaily(state, series, trees, [&](int32_t day, size_t t, float value, bool valid) {
        TReportDI& item = *ReportItems[t];
        if (mode == EvalMode::Daily) {
            item.DailyValues[static_cast<size_t>(day)] = value;
            item.DailyValid[static_cast<size_t>(day)] = valid ? 1 : 0;
        } else {
            item.BatchValues[static_cast<size_t>(day)] = value;
        }
    });
}

void TAirspace::FreeSeriesData() {
    // Only series that hold data are freed.
    for (const auto& s : SeriesList)
        if (s->HasData()) s->Free();
}

}  // namespace faldmark
