/*
 * Builds the JSON replies for scripts out of the same site data the pages use. Each function reads
 * a TWebSite, whose Open is null when the site could not be opened and whose Problem then gives
 * the reason. It assembles QJsonObject and QJsonArray values and hands them to the Json helpers,
 * which serialize them. ApiOverview calls Refuse with 409 for an unopened site, and ApiChart calls
 * Refuse with 404 when a group has no data.
 */
#include "web/api.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

#include "airspace/airspace.h"
#include "airspace/overview.h"
#include "logmgr/logmgr.h"
#include "sites/site.h"
#include "util/datetime.h"
#include "web/housedata.h"
#include "web/links.h"
#include "web/sitecache.h"
#include "web/sitepages.h"

namespace faldmark::web {

namespace {

// Compact output leaves out all whitespace, which keeps the reply body small.
TReply Json(const QJsonObject& object) { return JsonReply(QJsonDocument(object).toJson(QJsonDocument::Compact)); }
TReply Json(const QJsonArray& array) { return JsonReply(QJsonDocument(array).toJson(QJsonDocument::Compact)); }

// Every time in the replies goes through this one formatter, so view times, chart times and the
// overview period all share one form.
QString IsoDateTime(TDateTime t) { return QString::fromStdString(rillog::FormatIsoDateTime(t, false)); }

// Each cell becomes {"text"}; "model" and "band" are added only when the cell names a model.
QJsonArray Cells(const TReportRow& row) {
    QJsonArray cells;
    for (const TReportCell& cell : row.Cells) {
        QJsonObject c{{QStringLiteral("text"), cell.Text}};
        if (!cell.Model.isEmpty()) {
            c.insert(QStringLiteral("model"), cell.Model);
            c.insert(QStringLiteral("band"), BandName(cell.Band));
        }
        cells.append(c);
    }
    return cells;
}

}  // namespace

// Every cached site is listed, opened or not: an open site gets its days and airspaces, a closed
// one only its problem.
TReply ApiSites(TSiteCache& sites) {
    QJsonArray list;
    for (TWebSite* site : sites.All()) {
        QJsonObject s{{QStringLiteral("name"), site->Name}, {QStringLiteral("open"), site->Open != nullptr}};
        if (!site->Open) {
            s.insert(QStringLiteral("problem"), site->Problem);
        } else {
            const TSite& open = *site->Open->Site;
            // std::floor rounds the logged time down to a whole value before IsoDate prints it as
            // a day.
            s.insert(QStringLiteral("firstDay"), IsoDate(std::floor(open.LogMgr->StartTime())));
            s.insert(QStringLiteral("lastDay"), IsoDate(std::floor(open.LogMgr->EndTime())));
            QJsonArray airspaces;
            for (const auto& a : open.Airspaces)
                airspaces.append(QJsonObject{{QStringLiteral("name"), AirspaceName(*a)},
                                             {QStringLiteral("code"), a->Code},
                                             {QStringLiteral("chartGroups"), QJsonArray::fromStringList(a->ChartGroups)}});
            s.insert(QStringLiteral("airspaces"), airspaces);
        }
        list.append(s);
    }
    return Json(list);
}

TReply ApiOverview(TWebSite& site, const TRequestTarget& target) {
    const int days = OverviewDays(target);
    // An overview needs an open site, so an unopened one gets a 409 with the reason it failed.
    if (!site.Open) Refuse(409, site.Problem);
    TSite& s = *site.Open->Site;
    TOverview overview;
    overview.Show(s, TOverview::TabOfPeriod(days));
    QJsonArray columns;
    for (const auto& c : overview.Columns)
        columns.append(QJsonObject{{QStringLiteral("name"), c->Name},
                                   {QStringLiteral("header"), c->ShortName},
                                   {QStringLiteral("units"), c->Units},
                                   {QStringLiteral("description"), c->Description}});
    // The overview has a single age, so every non-empty cell is tagged with the same age name.
    const QString age = AgeName(AgeOf(overview.Age));
    QJsonArray rows;
    const auto& grid = overview.Grid.Rows;
    // Row 0 of the grid is the header row and column 0 holds the airspace name, so both loops
    // start at 1. The cell count comes from the header row, and value(c) yields an empty string
    // past the end of a shorter row.
    for (size_t r = 1; r < grid.size(); ++r) {
        QJsonArray cells;
        for (qsizetype c = 1; c < grid.front().size(); ++c) {
            const QString text = grid[r].value(c);
            // An empty cell becomes JSON null, so a script can tell "nothing shown" apart from a
            // figure.
            cells.append(text.isEmpty() ? QJsonValue(QJsonValue::Null)
                                        : QJsonValue(QJsonObject{{QStringLiteral("text"), text}, {QStringLiteral("age"), age}}));
        }
        rows.append(QJsonObject{{QStringLiteral("airspace"), grid[r].value(0).trimmed()}, {QStringLiteral("cells"), cells}});
    }
    QJsonObject result{{QStringLiteral("site"), site.Name}, {QStringLiteral("days"), days}, {QStringLiteral("columns"), columns},
                       {QStringLiteral("rows"), rows}};
    // With no columns or no airspaces, the period and age fields are left out of the reply.
    if (!overview.Columns.empty() && !s.Airspaces.empty()) {
        result.insert(QStringLiteral("periodStart"), IsoDateTime(overview.PeriodStart));
        result.insert(QStringLiteral("periodEnd"), IsoDateTime(overview.PeriodEnd));
        result.insert(QStringLiteral("ageDays"), overview.Age);
        result.insert(QStringLiteral("age"), age);
    }
    return Json(result);
}

TReply ApiReport(TWebSite& site, TAirspace& airspace) {
    const TReportData report = ReportOf(airspace);
    QJsonArray columns, views, batches;
    // Hints are matched to headers by index; value(i) gives an empty hint when Hints is shorter.
    for (qsizetype i = 0; i < report.Headers.size(); ++i)
        columns.append(QJsonObject{{QStringLiteral("header"), report.Headers[i]}, {QStringLiteral("hint"), report.Hints.value(i)}});
    for (const TReportRow& row : report.Views)
        views.append(QJsonObject{{QStringLiteral("name"), row.Name},
                                 {QStringLiteral("start"), IsoDateTime(row.Start)},
                                 {QStringLiteral("end"), IsoDateTime(row.End)},
                                 {QStringLiteral("cells"), Cells(row)}});
    // Batches carry only a name and cells, while views also carry start and end times.
    for (const TReportRow& row : report.Batches)
        batches.append(QJsonObject{{QStringLiteral("name"), row.Name}, {QStringLiteral("cells"), Cells(row)}});
    return Json(QJsonObject{{QStringLiteral("site"), site.Name},
                            {QStringLiteral("airspace"), AirspaceName(airspace)},
                            {QStringLiteral("columns"), columns},
                            {QStringLiteral("views"), views},
                            {QStringLiteral("batches"), batches}});
}

TReply ApiChart(TWebSite& site, TAirspace& airspace, const QString& group, const TChartRange& range) {
    const auto data = ChartDataOf(airspace, group, range);
    // An empty result from ChartDataOf means the group has nothing to plot, which is answered with
    // 404.
    if (!data) Refuse(404, QStringLiteral("The chart group %1 has no series to show.").arg(group));
    QJsonArray times, series;
    for (const TDateTime t : data->Times) times.append(IsoDateTime(t));
    for (const TChartSeriesData& s : data->Series) {
        QJsonArray points;
        // An unset point becomes null, so a gap keeps its place in the series.
        for (const auto& p : s.Points) points.append(p ? QJsonValue(*p) : QJsonValue(QJsonValue::Null));
        series.append(QJsonObject{{QStringLiteral("name"), s.Name}, {QStringLiteral("points"), points}});
    }
    return Json(QJsonObject{{QStringLiteral("site"), site.Name},
                            {QStringLiteral("airspace"), AirspaceName(airspace)},
                            {QStringLiteral("group"), group},
                            {QStringLiteral("start"), IsoDate(range.Start)},
                            {QStringLiteral("end"), IsoDate(range.End)},
                            {QStringLiteral("times"), times},
                            {QStringLiteral("series"), series}});
}

}  // namespace faldmark::web
