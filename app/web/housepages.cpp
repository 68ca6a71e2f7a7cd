/*
 * Builds the web pages for one house of a site: its report, chart links and export form; a chart
 * page with paging and zoom links around an inline SVG drawing; and the CSV download. Dates and
 * spans from the query are checked against the logged span that LoggedDays gives, with a first day
 * and an exclusive end. Bad input is answered through Refuse with 400, and an unknown chart group
 * or one with nothing to draw with 404. Every text taken from data passes through Html before it
 * goes into markup.
 */
#include "web/housepages.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>

#include "airspace/airspace.h"
#include "airspace/opensite.h"
#include "charts/chartdrawing.h"
#include "charts/chartview.h"
#include "commands/export.h"
#include "logmgr/logmgr.h"
#include "platform/commatext.h"
#include "platform/formats.h"
#include "sites/site.h"
#include "util/datetime.h"
#include "web/housedata.h"
#include "web/html.h"
#include "web/links.h"
#include "web/sitecache.h"

namespace faldmark::web {

namespace {

// Drawn at the narrowest size the chart layout keeps whole (title, date
// label and legend apart); the page scales the drawing to the screen, so a
// phone shows its labels at about half their size, not a third.
const QSize kChartSize(640, 560);
// A day of one-minute rows for a year: more is no page to wait for.
constexpr double kMaxExportRows = 525600;

QString CellHtml(const TReportCell& cell) {
    const QString band = BandName(cell.Band);
    // For example, band "above" gives class="n above", while no band gives plain class="n".
    QString html = QStringLiteral("<td class=\"n%1\">%2").arg(band.isEmpty() ? QString() : u' ' + band, Html(cell.Text));
    if (!cell.Model.isEmpty()) html += QStringLiteral(" <span class=\"model\">(%1)</span>").arg(Html(cell.Model));
    return html + QStringLiteral("</td>");
}

QString ReportTable(const TReportData& report) {
    // The empty first header sits over the column of row names.
    QString html = QStringLiteral("<div class=\"scroll\"><table class=\"report\"><tr><th></th>");
    for (qsizetype i = 0; i < report.Headers.size(); ++i)
        html += QStringLiteral("<th title=\"%1\">%2</th>").arg(Html(report.Hints.value(i)), Html(report.Headers[i]));
    html += QStringLiteral("</tr>");
    // Views come first, then batches, in the same table under the same headers.
    for (const auto* rows : {&report.Views, &report.Batches}) {
        for (const TReportRow& row : *rows) {
            html += QStringLiteral("<tr><th class=\"row\">%1</th>").arg(Html(row.Name));
            for (const TReportCell& cell : row.Cells) html += CellHtml(cell);
            html += QStringLiteral("</tr>");
        }
    }
    return html + QStringLiteral("</table></div>");
}

TTrail HouseTrail(const TWebSite& site, const TAirspace& airspace, bool here) {
    // On the house page itself (here), the last crumb gets no link.
    return {{QStringLiteral("Sites"), QStringLiteral("/")},
            {site.Name, SiteHref(site.Name)},
            {AirspaceName(airspace), here ? QString() : HouseHref(site.Name, AirspaceName(airspace))}};
}

// The first logged day and the day after the last, as the charts count
// them (the last logged day is shown whole).
std::pair<TDateTime, TDateTime> LoggedDays(const TWebSite& site) {
    const TMyLogMgr& log = *site.Open->Site->LogMgr;
    // The start is floored to midnight of the first logged day. The end is taken from a one-day
    // chart range with no requested end and day start 0.
    return {std::floor(log.StartTime()), ChartRangeEnding(std::nullopt, 1, log.StartTime(), log.EndTime(), 0).End};
}

TDateTime DateParameter(const TRequestTarget& target, const QString& name) {
    double day = 0;
    // A missing or unparsable date is refused, and the message names the parameter.
    if (!ParseDate(target.Query.value(name), day)) Refuse(400, QStringLiteral("%1 needs a date yyyy-mm-dd.").arg(name));
    return day;
}

// The inline drawing without its XML prologue, scaled by the style sheet.
QString InlineSvg(const QByteArray& svg) {
    QString text = QString::fromUtf8(svg);
    const qsizetype start = text.indexOf(QStringLiteral("<svg"));
    // Drops whatever comes before the svg element, such as an XML declaration; when start is 0 or
    // not found, the text stays as it is.
    if (start > 0) text.remove(0, start);
    return text;
}

}  // namespace

TReply HousePage(TWebSite& site, TAirspace& airspace, bool loggedIn) {
    const TReportData report = ReportOf(airspace);
    const QString name = AirspaceName(airspace);
    QString body = QStringLiteral("<h1>%1</h1><section class=\"card\">%2</section>").arg(Html(name), ReportTable(report));
    const auto [first, afterLast] = LoggedDays(site);
    body += QStringLiteral("<section class=\"card\"><h2>Charts</h2><ul class=\"groups\">");
    for (const QString& group : airspace.ChartGroups)
        body += QStringLiteral("<li><a href=\"%1\">%2</a></li>")
                    .arg(Html(ChartHref(site.Name, name, group, afterLast, kDefaultChartDays)), Html(group));
    body += QStringLiteral("</ul></section>");
    // With logs from day 100 through day 102 (afterLast 103), from is max(100, 96) = 100 and to is
    // 102: the last week, clipped to the data.
    const QString lastDay = IsoDate(afterLast - 1), from = IsoDate(std::max(first, afterLast - 7));
    body += QStringLiteral(
                "<section class=\"card\"><h2>Export</h2><form method=\"get\" action=\"%1\">"
                "<label>From <input type=\"date\" name=\"from\" value=\"%2\"></label> "
                "<label>to <input type=\"date\" name=\"to\" value=\"%3\"></label> "
                "<label>every <input type=\"number\" name=\"interval\" value=\"900\" min=\"1\"> s</label> "
                "<button type=\"submit\">Download CSV</button></form></section>")
                .arg(Html(ExportHref(site.Name, name)), Html(from), Html(lastDay));
    return HtmlReply(Page(site.Name + QStringLiteral(" / ") + name, HouseTrail(site, airspace, true), body, loggedIn));
}

QString ChartGroupOf(TAirspace& airspace, const QString& name) {
    const QString group = FindChartGroup(airspace, name);
    // FindChartGroup gives an empty name for an unknown group, which is refused with 404.
    if (group.isEmpty()) Refuse(404, QStringLiteral("The house has no chart group of that name."));
    return group;
}

TChartRange ChartRangeOf(TWebSite& site, TAirspace& airspace, const TRequestTarget& target) {
    int days = kDefaultChartDays;
    if (target.Query.contains(QStringLiteral("days"))) {
        bool ok = false;
        days = target.Query.value(QStringLiteral("days")).toInt(&ok);
        // A days value that is not a number, or that falls outside 1 to kMaxChartDays, is refused.
        if (!ok || days < 1 || days > kMaxChartDays)
            Refuse(400, QStringLiteral("days needs a number of days from 1 to %1.").arg(kMaxChartDays));
    }
    const auto [first, afterLast] = LoggedDays(site);
    std::optional<TDateTime> end;
    if (target.Query.contains(QStringLiteral("end"))) {
        end = DateParameter(target, QStringLiteral("end"));
        // The end is exclusive, so it must lie after the first logged day and no later than
        // afterLast; at least one logged day then falls before it.
        if (*end <= first || *end > afterLast)
            Refuse(400, QStringLiteral("end lies outside the logged data (%1 to %2).").arg(IsoDate(first), IsoDate(afterLast - 1)));
    }
    const TMyLogMgr& log = *site.Open->Site->LogMgr;
    // The range follows the house's day start, unlike LoggedDays, which counts from midnight.
    return ChartRangeEnding(end, days, log.StartTime(), log.EndTime(), airspace.DayStart);
}

TReply ChartPage(TWebSite& site, TAirspace& airspace, const QString& group, const TChartRange& range, bool loggedIn) {
    const QString name = AirspaceName(airspace);
    // The shown span is rounded to whole days, and the end is floored to a day, so the pager steps
    // in whole days.
    const int days = static_cast<int>(std::lround(range.End - range.Start));
    const TDateTime end = std::floor(range.End);
    const auto [first, afterLast] = LoggedDays(site);
    const auto link = [&](const QString& text, TDateTime toEnd, int toDays, bool offered) {
        if (!offered) return QStringLiteral("<li><span class=\"off\">%1</span></li>").arg(Html(text));
        return QStringLiteral("<li><a href=\"%1\">%2</a></li>").arg(Html(ChartHref(site.Name, name, group, toEnd, toDays)), Html(text));
    };
    // Going back is offered only while the range starts after the first logged day, and going
    // forward only while it ends before afterLast.
    const bool back = range.Start > first, forward = end < afterLast;
    QString pager = QStringLiteral("<ul class=\"pager\">");
    // Screen steps move by the whole span and day steps by one day; both keep the span.
    pager += link(QStringLiteral("« screen"), end - days, days, back);
    pager += link(QStringLiteral("‹ day"), end - 1, days, back);
    pager += link(QStringLiteral("day ›"), end + 1, days, forward);
    pager += link(QStringLiteral("screen »"), end + days, days, forward);
    // Zoom steps through the window's spans, centred on the shown range.
    const auto& spans = TChartView::kZoomSpans;
    // Takes the next longer zoom span and, searching from the back, the next shorter one.
    const auto longer = std::find_if(spans.begin(), spans.end(), [&](int s) { return s > days; });
    const auto shorter = std::find_if(spans.rbegin(), spans.rend(), [&](int s) { return s < days; });
    // Integer halving keeps the centre near: 7 days zoomed in to 3 ends at end - 2, and zoomed out
    // to 14 ends at end + 3.
    if (shorter != spans.rend()) pager += link(QStringLiteral("zoom in (%1 d)").arg(*shorter), end - (days - *shorter) / 2, *shorter, true);
    if (longer != spans.end()) pager += link(QStringLiteral("zoom out (%1 d)").arg(*longer), end + (*longer - days) / 2, *longer, true);
    pager += QStringLiteral("</ul>");

    const auto svg = DrawChartGroup(airspace, group, range, kChartSize, TChartFormat::Svg);
    if (!svg) Refuse(404, QStringLiteral("The chart group %1 has no series to show.").arg(group));
    QString body = QStringLiteral("<h1>%1</h1><p class=\"note\">%2 to %3%4</p>")
                       .arg(Html(group), Html(IsoDate(range.Start)), Html(IsoDate(end - 1)),
                            range.Moved ? QStringLiteral(" (moved into the logged data)") : QString());
    body += pager + QStringLiteral("<section class=\"card chart\">") + InlineSvg(*svg) + QStringLiteral("</section>");
    QString others = QStringLiteral("<ul class=\"groups\">");
    for (const QString& g : airspace.ChartGroups)
        if (g != group) others += QStringLiteral("<li><a href=\"%1\">%2</a></li>").arg(Html(ChartHref(site.Name, name, g, end, days)), Html(g));
    body += others + QStringLiteral("</ul>");
    TTrail trail = HouseTrail(site, airspace, false);
    trail.push_back({group, QString()});
    return HtmlReply(Page(site.Name + QStringLiteral(" / ") + name + QStringLiteral(" / ") + group, trail, body, loggedIn));
}

TReply ExportCsv(TWebSite& site, const TRequestTarget& target) {
    TMyLogMgr& log = *site.Open->Site->LogMgr;
    TExportRequest request;
    request.StartDate = DateParameter(target, QStringLiteral("from"));
    request.EndDate = DateParameter(target, QStringLiteral("to"));
    const auto [first, afterLast] = LoggedDays(site);
    // Both dates are inclusive days, so to may equal from, but to must be before afterLast.
    if (request.EndDate < request.StartDate) Refuse(400, QStringLiteral("to lies before from."));
    if (request.StartDate < first || request.EndDate >= afterLast)
        Refuse(400, QStringLiteral("The dates lie outside the logged data (%1 to %2).").arg(IsoDate(first), IsoDate(afterLast - 1)));
    // Without an interval parameter, the request's own interval stays.
    if (target.Query.contains(QStringLiteral("interval"))) request.Interval = target.Query.value(QStringLiteral("interval"));
    int interval = 0;
    try {
        interval = ExportInterval(request.Interval);
    } catch (const std::exception& e) {
        // An interval that ExportInterval cannot accept is answered with its message as a 400.
        Refuse(400, QString::fromStdString(e.what()));
    }
    // 365 days at 60 s gives 365 × 86400 / 60 = 525600 rows, which is allowed; 366 days at the
    // same interval is refused.
    if ((request.EndDate - request.StartDate + 1) * 86400.0 / interval > kMaxExportRows)
        Refuse(400, QStringLiteral("That is more than %1 rows: choose fewer days or a longer interval.").arg(kMaxExportRows, 0, 'f', 0));
    const QString series = target.Query.value(QStringLiteral("series"));
    if (!series.trimmed().isEmpty()) {
        // Comma-separated names, each looked up in the log; one unknown name refuses the whole
        // export.
        for (const QString& name : SplitCommaText(series)) {
            const int index = log.IndexOfName(name);
            if (index < 0) Refuse(400, QStringLiteral("The site has no series %1.").arg(name));
            request.Series.push_back(index);
        }
    } else {
        // A blank or missing series parameter exports every column of the log, in log order.
        for (int i = 0; i < log.GetWidth(); ++i) request.Series.push_back(i);
    }
    request.SiteName = site.Name;
    QByteArray csv;
    // The pieces are gathered into one buffer, so the whole CSV is in memory before the reply goes
    // out.
    ExportText(log, request, Formats(), [&](const QByteArray& piece) { csv += piece; });
    TReply reply{200, QByteArrayLiteral("text/csv; charset=utf-8"), csv, {}};
    // The file name is built from the registered name, quoted and stripped
    // of anything a header could not carry.
    QString file = site.Name + u'-' + IsoDate(request.StartDate) + QStringLiteral("-") + IsoDate(request.EndDate) + QStringLiteral(".csv");
    // Every character outside letters, digits, dot, underscore and hyphen becomes "_", so "North
    // Farm" becomes "North_Farm". What remains is plain ASCII, which toLatin1 keeps as it is.
    file.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9._-]")), QStringLiteral("_"));
    reply.Headers.push_back({QByteArrayLiteral("Content-Disposition"), "attachment; filename=\"" + file.toLatin1() + '"'});
    return reply;
}

}  // namespace faldmark::web
