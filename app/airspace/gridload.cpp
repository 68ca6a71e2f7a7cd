// The grid loader: the airspace's series expanded onto a regular time grid,
// the daily evaluation of the report columns over it, and the grid file.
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

void TAirspace::LoadGrid(int interval, bool forCharts, bool silent) {
    if (interval <= 0 || interval > 86400) throw Error(QStringLiteral("Invalid grid interval of %1 seconds").arg(interval));
    TEvalState& state = State();
    TMyLogMgr& logMgr = *site_.LogMgr;
    if (!silent) Screen().BeginBusy(QStringLiteral("Loading Data..."));
    struct EndBusyAtExit {
        bool silent;
        ~EndBusyAtExit() {
            if (!silent) Screen().EndBusy();
        }
    } endBusy{silent};

    RangeEnd = WholeDays(RangeEnd) + DayStart;
    RangeStart = WholeDays(RangeStart) + DayStart;
    // A range that ends before it starts (a batch start after the last
    // data) loads nothing.
    state.NumDays = std::max(0, WholeDays(RangeEnd - RangeStart));

    const int width = logMgr.GetWidth();
    std::vector<double> values(static_cast<size_t>(width), 0.0);
    std::vector<quint8> flags(static_cast<size_t>(width), 128);
    logMgr.InitExpansion(interval, values.data(), flags.data(), RangeStart - state.TimeOffset);

    const int rowsPerDay = 86400 / interval;
    state.RowCount = rowsPerDay * state.NumDays;
    const TDateTime endTime = logMgr.EndTime();
    const int rowsAfterData =
        Later(RangeEnd, endTime) ? static_cast<int>(std::lround((RangeEnd - endTime) * rowsPerDay)) : 0;
    state.RowsWithData = state.RowCount - rowsAfterData;
    state.RowTimes.assign(static_cast<size_t>(state.RowCount), 0.0);

    // Each series with its library index; the others stay unwanted.
    std::vector<std::pair<TDataSeries*, size_t>> wanted;
    for (const auto& s : SeriesList) {
        s->Resize(static_cast<size_t>(state.RowCount));
        const int index = logMgr.IndexOfName(QString::fromStdString(s->Name));
        if (index < 0) continue;
        flags[static_cast<size_t>(index)] = 0;
        wanted.emplace_back(s.get(), static_cast<size_t>(index));
    }

    const int progressStep = state.RowCount / 10;
    for (int r = 0; r < state.RowCount; ++r) {
        state.RowTimes[static_cast<size_t>(r)] = logMgr.NextRow() + state.TimeOffset;
        for (auto& [series, index] : wanted)
            series->SetRow(static_cast<size_t>(r), static_cast<float>(values[index]), flags[index]);
        if (!silent && progressStep > 0 && r % progressStep == 0) Screen().SetProgress(r * 100 / state.RowCount);
    }

    if (forCharts) {
        for (const auto& item : ChartItems)
            if (item->Expr) item->Expr->Prepare();
    } else {
        for (const auto& item : ReportItems)
            if (item->Expr) item->Expr->Prepare();
    }
    if (ReportSwitches().GridFile) WriteGridFile();
}

void TAirspace::WriteGridFile() const {
    const TEvalState& state = State();
    QStringList header{QString()};
    for (const auto& s : SeriesList) header << QString::fromStdString(s->Name);
    QByteArray text = JoinCommaText(header).toUtf8() + '\n';
    for (size_t r = 0; r < state.RowTimes.size(); ++r) {
        QStringList fields{DateTimeToStr(state.RowTimes[r], LocaleFormats())};
        for (const auto& s : SeriesList) {
            const bool logged = r < s->Flags.size() && s->Flags[r] == 1;
            const float v = r < s->Values.size() ? s->Values[r] : 0.0f;
            fields << (logged ? QString() : QStringLiteral("X")) + FloatToStr(v, Formats());
        }
        text += JoinCommaText(fields).toUtf8() + '\n';
    }
    WriteFileAtomically(site_.Folder + Name + QStringLiteral(".csv"), text);
}

void TAirspace::EvalDaily(EvalMode mode) {
    TEvalState& state = State();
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
    for (const auto& s : SeriesList)
        if (s->HasData()) s->Free();
}

}  // namespace faldmark
