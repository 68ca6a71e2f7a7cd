/*
 * Turns the core's airspace state into plain structs that the pages and the JSON render. ReportOf
 * reads column headers and batch rows from the grid that the airspace presents. It takes view
 * cells from the airspace itself, adding model values and bands where a view has a model.
 * ChartDataOf opens a chart group over a range and copies its row times and each series' points.
 * In those points the null marker becomes an empty optional.
 */
#include "web/housedata.h"

#include "airspace/airspace.h"
#include "airspace/report1.h"
#include "charts/chartset.h"
#include "expr/evalstate.h"
#include "sites/site.h"

namespace faldmark::web {

TAge AgeOf(int days) {
    // Zero or negative days count as today, 1 as yesterday, and any larger number, such as 3, as
    // older.
    if (days <= 0) return TAge::Today;
    if (days == 1) return TAge::Yesterday;
    return TAge::Older;
}

QString AgeName(TAge age) {
    switch (age) {
        case TAge::Today: return QStringLiteral("today");
        case TAge::Yesterday: return QStringLiteral("yesterday");
        case TAge::Older: break;
    }
    return QStringLiteral("older");
}

QString BandName(TModelBand band) {
    switch (band) {
        case TModelBand::Within: return QStringLiteral("within");
        case TModelBand::Above: return QStringLiteral("above");
        case TModelBand::Below: return QStringLiteral("below");
        case TModelBand::None: break;
    }
    // None gives an empty name, so CellHtml adds no band class.
    return QString();
}

TReportData ReportOf(TAirspace& airspace) {
    const TReportGrid& grid = airspace.PresentReport();
    TReportData data;
    const int items = static_cast<int>(airspace.ReportItems.size());
    for (int i = 0; i < items; ++i) {
        // Column i of the data is grid column i + 1, because grid column 0 holds the row names.
        data.Headers << grid.Rows.front().value(i + 1);
        data.Hints << airspace.ReportItems[static_cast<size_t>(i)]->Description;
    }
    // Stops at the smaller of the grid's view rows and the airspace's views.
    for (int v = 0; v < grid.ViewRows && v < static_cast<int>(airspace.Views.size()); ++v) {
        const TView& view = airspace.Views[static_cast<size_t>(v)];
        TReportRow row{view.Name, view.Start, view.End, {}};
        for (int i = 0; i < items; ++i) {
            TReportCell cell{airspace.DrawnCell(view, i), QString(), TModelBand::None};
            // The model text is read only for views with a model, and a band is looked up only
            // when that text is non-empty; otherwise the band stays None.
            if (view.HasModel) {
                cell.Model = view.ModelCells[TReportDI::kModelValue].value(i);
                if (!cell.Model.isEmpty()) cell.Band = airspace.ModelBand(view, i);
            }
            row.Cells.push_back(cell);
        }
        data.Views.push_back(std::move(row));
    }
    for (int b = 0; b < grid.BatchRows; ++b) {
        // Row 0 holds the headers and rows 1 to ViewRows the views, so batch b sits at row
        // ViewRows + 1 + b.
        const QStringList& texts = grid.Rows[static_cast<size_t>(grid.ViewRows + 1 + b)];
        // Batches carry no period, so Start and End stay 0.
        TReportRow row{texts.value(0).trimmed(), 0, 0, {}};
        for (int i = 0; i < items; ++i) row.Cells.push_back({texts.value(i + 1).trimmed(), QString(), TModelBand::None});
        data.Batches.push_back(std::move(row));
    }
    return data;
}

QString AirspaceName(const TAirspace& airspace) { return airspace.Name.trimmed(); }

std::optional<TChartData> ChartDataOf(TAirspace& airspace, const QString& group, const TChartRange& range) {
    const auto set = OpenChartGroup(airspace, group, range, false);
    if (!set) return std::nullopt;
    const TEvalState& state = set->Airspace().State();
    TChartData data;
    data.Range = range;
    // One time per evaluated row; every series' points are indexed by the same row numbers.
    for (int r = 0; r < state.RowCount; ++r) data.Times.push_back(state.RowTimes[static_cast<size_t>(r)]);
    for (const auto& s : set->Series) {
        TChartSeriesData series{s->Item.Name, {}};
        series.Points.reserve(data.Times.size());
        for (size_t r = 0; r < data.Times.size(); ++r) {
            const double p = s->Points[r];
            // The series' null marker becomes an empty optional, so an unlogged row shows as
            // nothing rather than as a number.
            series.Points.push_back(TChartSeries::IsNull(p) ? std::nullopt : std::optional<double>(p));
        }
        data.Series.push_back(std::move(series));
    }
    return data;
}

}  // namespace faldmark::web
