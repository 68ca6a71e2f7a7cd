// What the pages and the JSON show of a site and a house, taken from the
// core as the window takes it: the overview of a period, a house's report
// grid with the column hints and model bands, a chart group's series.  The
// HTML and the JSON are two spellings of these.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "airspace/overview.h"
#include "airspace/qkviews.h"
#include "charts/chartgroup.h"

namespace faldmark {
class TAirspace;
class TSite;
}  // namespace faldmark

namespace faldmark::web {

// The overview periods in days, in the window's tab order.
inline constexpr int kOverviewPeriods[] = {1, 7, 14, 30};
inline constexpr int kDefaultOverviewDays = 1;

// How old the figures of a period are, as the window colours them.
enum class TAge { Today, Yesterday, Older };
TAge AgeOf(int days);
QString AgeName(TAge age);  // "today", "yesterday", "older"

struct TReportCell {
    QString Text;   // as the report draws it: value and units, or "N/A"
    QString Model;  // the model value; empty without one
    TModelBand Band = TModelBand::None;
};

struct TReportRow {
    QString Name;
    TDateTime Start = 0, End = 0;  // for views; 0 for batches
    std::vector<TReportCell> Cells;
};

struct TReportData {
    QStringList Headers;  // one per report column
    QStringList Hints;    // the column descriptions the window shows on its headers
    std::vector<TReportRow> Views;
    std::vector<TReportRow> Batches;  // when the house shows them
};

// The house's report as the window presents it.
TReportData ReportOf(TAirspace& airspace);

// The name an airspace goes by in links.
QString AirspaceName(const TAirspace& airspace);

QString BandName(TModelBand band);  // "", "within", "above", "below"

// A chart group's points over a range: one time per grid row and one value
// per series and row, nothing where nothing was logged.
struct TChartSeriesData {
    QString Name;
    std::vector<std::optional<double>> Points;
};
struct TChartData {
    TChartRange Range;
    std::vector<TDateTime> Times;
    std::vector<TChartSeriesData> Series;
};
// Nothing when the group has no series to show.
std::optional<TChartData> ChartDataOf(TAirspace& airspace, const QString& group, const TChartRange& range);

}  // namespace faldmark::web
