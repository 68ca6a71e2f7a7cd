/*
 * Builds the farm page, listing every registered site with its overview, and a single site's page,
 * with its overview and its list of houses. Both read ?days= through OverviewDays and share
 * PeriodLinks and OverviewHtml. A site that did not open shows its Problem in place of the table.
 */
#include "web/sitepages.h"

#include "airspace/airspace.h"
#include "airspace/overview.h"
#include "sites/site.h"
#include "web/housedata.h"
#include "web/html.h"
#include "web/links.h"
#include "web/sitecache.h"

namespace faldmark::web {

namespace {

// Links to the page at `path` for each period, the shown one marked.
QString PeriodLinks(const QString& path, int days) {
    // One link per entry of kOverviewPeriods: for "/" with days 7 this gives <a class="on"
    // href="/?days=7">7 days</a>, and the period of 1 is "1 day".
    QString links = QStringLiteral("<ul class=\"periods\">");
    for (const int d : kOverviewPeriods)
        links += QStringLiteral("<li><a%1 href=\"%2\">%3 day%4</a></li>")
                     .arg(d == days ? QStringLiteral(" class=\"on\"") : QString(),
                          Html(path + QStringLiteral("?days=") + QString::number(d)), QString::number(d),
                          d == 1 ? QString() : QStringLiteral("s"));
    return links + QStringLiteral("</ul>");
}

// The site's overview table, or why there is none.
QString OverviewHtml(TWebSite& site, int days) {
    if (!site.Open) return QStringLiteral("<p class=\"problem\">%1</p>").arg(Html(site.Problem));
    TSite& s = *site.Open->Site;
    TOverview overview;
    // OverviewDays has already refused any period for which TabOfPeriod is negative.
    overview.Show(s, TOverview::TabOfPeriod(days));
    if (overview.Columns.empty()) return QStringLiteral("<p class=\"note\">The site has no overview columns.</p>");
    if (s.Airspaces.empty()) return QStringLiteral("<p class=\"note\">The site has no airspaces.</p>");
    // A single age class, from the overview's Age, colours every non-empty cell of the table.
    const QString ageClass = AgeName(AgeOf(overview.Age));
    QString html = QStringLiteral("<p class=\"note\">%1 to %2</p><div class=\"scroll\"><table class=\"overview\"><tr><th></th>")
                       .arg(Html(IsoDate(overview.PeriodStart)), Html(IsoDate(overview.PeriodEnd - 1)));
    for (const auto& column : overview.Columns)
        html += QStringLiteral("<th title=\"%1\">%2</th>").arg(Html(column->Description), Html(column->ShortName));
    html += QStringLiteral("</tr>");
    const auto& rows = overview.Grid.Rows;
    // Grid row 0 is the header, so grid row r belongs to airspace r - 1; the loop stops at
    // whichever list runs out first.
    for (size_t r = 1; r < rows.size() && r - 1 < s.Airspaces.size(); ++r) {
        const TAirspace& airspace = *s.Airspaces[r - 1];
        html += QStringLiteral("<tr><th class=\"row\"><a href=\"%1\">%2</a></th>")
                    .arg(Html(HouseHref(site.Name, AirspaceName(airspace))), Html(rows[r].value(0)));
        // Column 0 is the row label written into the th above; the width comes from the header
        // row, and value gives an empty string for a short row, which is shown as an empty cell.
        for (qsizetype c = 1; c < rows.front().size(); ++c) {
            const QString text = rows[r].value(c);
            html += text.isEmpty() ? QStringLiteral("<td class=\"empty\"></td>")
                                   : QStringLiteral("<td class=\"n %1\">%2</td>").arg(ageClass, Html(text));
        }
        html += QStringLiteral("</tr>");
    }
    return html + QStringLiteral("</table></div>");
}

}  // namespace

int OverviewDays(const TRequestTarget& target) {
    // No ?days= means the default period; a value that is present but not accepted is refused
    // rather than replaced.
    if (!target.Query.contains(QStringLiteral("days"))) return kDefaultOverviewDays;
    bool ok = false;
    const int days = target.Query.value(QStringLiteral("days")).toInt(&ok);
    // Text that is not a number and unsupported periods are both a 400.
    if (!ok || TOverview::TabOfPeriod(days) < 0) Refuse(400, QStringLiteral("The overview shows 1, 7, 14 or 30 days."));
    return days;
}

TReply FarmPage(TSiteCache& sites, const TRequestTarget& target, bool loggedIn) {
    const int days = OverviewDays(target);
    QString body = QStringLiteral("<h1>Sites</h1>") + PeriodLinks(QStringLiteral("/"), days);
    // All refreshes each site against its folder, reopening those whose files changed since the
    // last request.
    const auto all = sites.All();
    if (all.empty()) body += QStringLiteral("<p class=\"note\">No site is registered.</p>");
    for (TWebSite* site : all) {
        body += QStringLiteral("<section class=\"card site\"><h2><a href=\"%1\">%2</a></h2>%3</section>")
                    .arg(Html(SiteHref(site->Name, days)), Html(site->Name), OverviewHtml(*site, days));
    }
    return HtmlReply(Page(QStringLiteral("Faldmark"), {{QStringLiteral("Sites"), QString()}}, body, loggedIn));
}

TReply SitePage(TWebSite& site, const TRequestTarget& target, bool loggedIn) {
    const int days = OverviewDays(target);
    QString body = QStringLiteral("<h1>%1</h1>").arg(Html(site.Name)) + PeriodLinks(SiteHref(site.Name), days) +
                   QStringLiteral("<section class=\"card\">%1</section>").arg(OverviewHtml(site, days));
    // The house list needs the open site; a closed site has only its problem shown above.
    if (site.Open) {
        body += QStringLiteral("<section class=\"card\"><h2>Houses</h2><ul>");
        for (const auto& a : site.Open->Site->Airspaces)
            body += QStringLiteral("<li><a href=\"%1\">%2</a></li>")
                        .arg(Html(HouseHref(site.Name, AirspaceName(*a))), Html(AirspaceName(*a)));
        body += QStringLiteral("</ul></section>");
    }
    // The trail leads back to "/" and ends with the site's name, unlinked.
    return HtmlReply(Page(site.Name, {{QStringLiteral("Sites"), QStringLiteral("/")}, {site.Name, QString()}}, body, loggedIn));
}

}  // namespace faldmark::web
