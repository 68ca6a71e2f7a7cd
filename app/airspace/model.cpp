// Model (target) values: daily model series per report column, loaded from
// a model file, and their means over each view.
#include "airspace/airspace.h"
#include "airspace/daytime.h"
#include "logmgr/logmgr.h"
#include "platform/screen.h"
#include "sites/site.h"
#include "util/textutil.h"

namespace faldmark {

// Reads the model file one row per day from the model's first whole day. It fills each report
// item's three series (low, value, high) with one entry per day from BatchStart up to LastDay. It
// then computes the views' model cells and presents the report.
void TAirspace::LoadModel(TMyLogMgr& model) {
    Screen().BeginBusy(QStringLiteral("Loading Model Data..."));
    // One value and one flag per model column; every flag starts at 128 and only the columns some
    // item uses are set to 0 below.
    const size_t width = static_cast<size_t>(model.GetWidth());
    std::vector<double> values(width, 0.0);
    std::vector<quint8> flags(width, 128);
    // InitExpansion is handed pointers into values and flags, and the loop below reads values
    // after each NextRow, so neither vector may be resized while rows are read.
    try {
        model.InitExpansion(86400, values.data(), flags.data(), WholeDays(model.StartTime()));
    } catch (...) {
        Screen().EndBusy();
        throw;
    }
    Screen().EndBusy();

    // Clamped at zero: BatchStart on day 100 and LastDay on day 130 give 30 entries, and a LastDay
    // before BatchStart gives none, so no row is read.
    const int days = std::max(0, WholeDays(LastDay) - WholeDays(BatchStart));
    for (const auto& item : ReportItems) {
        // LookUpModel resets the three indices to -1 before matching, so an item whose model
        // column is gone keeps no stale index.
        item->LookUpModel(model.Names());
        for (int k = 0; k < 3; ++k) {
            item->ModelValues[static_cast<size_t>(k)].clear();
            const int index = item->ModelIndex[static_cast<size_t>(k)];
            if (index < 0) continue;
            flags[static_cast<size_t>(index)] = 0;
            item->ModelValues[static_cast<size_t>(k)].assign(static_cast<size_t>(days), 0.0f);
        }
    }
    for (int j = 0; j < days; ++j) {
        // Row j is stored at index j of every series.
        model.NextRow();
        // A day the model does not cover keeps the value of the day before:
        // the library leaves the array as the last row with a value left it.
        for (const auto& item : ReportItems)
            for (int k = 0; k < 3; ++k) {
                const int index = item->ModelIndex[static_cast<size_t>(k)];
                if (index >= 0)
                    item->ModelValues[static_cast<size_t>(k)][static_cast<size_t>(j)] =
                        static_cast<float>(values[static_cast<size_t>(index)]);
            }
    }
    // The cells are computed only after every series is filled, and ModelLoaded is set only after
    // the cells exist.
    ComputeModelCells();
    ModelLoaded = true;
    PresentReport();
}

// For each view and each item with a model column, averages that view's last `days` entries of the
// series. The index is BatchDays - days + j, clamped into the series: with BatchDays 40 and a
// 7-day view it reads 33..39, and a 35-entry series reads index 34 for 35..39.
void TAirspace::ComputeModelCells() {
    const qsizetype columns = static_cast<qsizetype>(ReportItems.size());
    for (TView& view : Views) {
        for (QStringList& list : view.ModelCells) list.clear();
        // A view is marked as having a model even when no item has one.
        view.HasModel = true;
        const int days = WholeDays(view.End) - WholeDays(view.Start);
        const int base = BatchDays - days;
        for (qsizetype i = 0; i < columns; ++i) {
            const TReportDI& item = *ReportItems[static_cast<size_t>(i)];
            if (!item.HasModelName()) continue;
            for (size_t k = 0; k < 3; ++k) {
                const std::vector<float>& model = item.ModelValues[k];
                if (item.ModelIndex[k] < 0) continue;
                QStringList& list = view.ModelCells[k];
                while (list.size() < columns) list << QString();
                // The list is padded first, so a column without data still has an empty cell at
                // its own index.
                if (model.empty() || days <= 0) continue;
                double sum = 0;
                for (int j = 0; j < days; ++j) {
                    const int at = std::max(0, base + j);
                    sum += model[std::min(static_cast<size_t>(at), model.size() - 1)];
                }
                // The cell holds the mean with 5 significant digits and 2 decimals.
                list[i] = QString::fromStdString(rillog::FormatFixed(sum / days, 5, 2));
            }
        }
    }
}

// Places a view's report cell against the model band. It returns None when there is no model, the
// item is negative, or the cell or the model value does not read as a number.
TModelBand TAirspace::ModelBand(const TView& view, int item) const {
    if (!view.HasModel || item < 0) return TModelBand::None;
    const QString valueText = view.ModelCells[TReportDI::kModelValue].value(item);
    double value, model;
    if (!rillog::ParseNumber(view.Cells.value(item).toStdString(), value) ||
        !rillog::ParseNumber(valueText.toStdString(), model))
        return TModelBand::None;
    double low, high;
    // A low or high that does not read falls back to 10% either side of the model value: model 50
    // gives 45..55, so a value of 56 is Above.
    if (!rillog::ParseNumber(view.ModelCells[TReportDI::kModelLow].value(item).toStdString(), low)) low = model * 0.9;
    if (!rillog::ParseNumber(view.ModelCells[TReportDI::kModelHigh].value(item).toStdString(), high)) high = model * 1.1;
    if (value > high) return TModelBand::Above;
    if (value < low) return TModelBand::Below;
    return TModelBand::Within;
}

}  // namespace faldmark
