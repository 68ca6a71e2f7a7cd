/*
 * Dispatches a decoded path on its segment count and names. RouteGet answers the pages and passes
 * /api/ paths to Api. Sites are found through the cache and houses through FindAirspace, and
 * whatever is missing is thrown as a 404 by Refuse, so the handlers are only ever given references
 * that exist.
 */
#include "web/routes.h"

#include "airspace/opensite.h"
#include "web/api.h"
#include "web/housedata.h"
#include "web/housepages.h"
#include "web/html.h"
#include "web/links.h"
#include "web/sitecache.h"
#include "web/sitepages.h"

namespace faldmark::web {

namespace {

// The cache compares names ignoring case, so "/site/demo1/" finds a site registered as "Demo1".
TWebSite& SiteNamed(TSiteCache& sites, const QString& name) {
    TWebSite* site = sites.Find(name);
    if (!site) Refuse(404, QStringLiteral("No site of that name is registered."));
    return *site;
}

TAirspace& HouseNamed(TWebSite& site, const QString& name) {
    // A site whose folder is missing or failed to open answers 404 with the reason kept in
    // Problem.
    if (!site.Open) Refuse(404, QStringLiteral("The site cannot be opened: %1").arg(site.Problem));
    TAirspace* airspace = FindAirspace(*site.Open->Site, name);
    if (!airspace) Refuse(404, QStringLiteral("The site has no house of that name."));
    return *airspace;
}

// A permanent redirect with a plain-text body; location is sent as UTF-8 in the Location header.
TReply Redirect(const QString& location) {
    TReply reply{301, QByteArrayLiteral("text/plain; charset=utf-8"), QByteArrayLiteral("Moved\n"), {}};
    reply.Headers.push_back({QByteArrayLiteral("Location"), location.toUtf8()});
    return reply;
}

// s[0] is "api"; n counts every segment, so /api/site/Demo1/House/chart/Temp has 6.
TReply Api(TSiteCache& sites, const QStringList& s, const TRequestTarget& target) {
    const qsizetype n = s.size();
    if (n == 2 && s[1] == QStringLiteral("sites")) return ApiSites(sites);
    if (n >= 4 && s[1] == QStringLiteral("site")) {
        TWebSite& site = SiteNamed(sites, s[2]);
        if (n == 4 && s[3] == QStringLiteral("overview")) return ApiOverview(site, target);
        if (n == 5 && s[4] == QStringLiteral("report")) return ApiReport(site, HouseNamed(site, s[3]));
        if (n == 6 && s[4] == QStringLiteral("chart")) {
            TAirspace& airspace = HouseNamed(site, s[3]);
            const QString group = ChartGroupOf(airspace, s[5]);
            return ApiChart(site, airspace, group, ChartRangeOf(site, airspace, target));
        }
    }
    // Refuse throws and never returns, so no reply follows it.
    Refuse(404, QStringLiteral("No such address."));
}

}  // namespace

bool IsApiPath(const TRequestTarget& target) {
    return !target.Segments.isEmpty() && target.Segments.front() == QStringLiteral("api");
}

TReply RouteGet(TSiteCache& sites, const TRequestTarget& target, bool loggedIn) {
    const QStringList& s = target.Segments;
    const qsizetype n = s.size();
    // "/" decodes to the single empty segment {""}.
    if (n == 1 && s[0].isEmpty()) return FarmPage(sites, target, loggedIn);
    if (n == 1 && s[0] == QStringLiteral("style.css")) return TReply{200, QByteArrayLiteral("text/css; charset=utf-8"), StyleSheet(), {}};
    if (IsApiPath(target)) return Api(sites, s, target);
    if (n >= 2 && s[0] == QStringLiteral("site")) {
        TWebSite& site = SiteNamed(sites, s[1]);
        // "/site/Demo1" without its closing slash redirects to the registered spelling with the
        // slash; a differently cased name that already has the slash is served without a redirect.
        if (n == 2) return Redirect(SiteHref(site.Name));
        if (n == 3 && s[2].isEmpty()) return SitePage(site, target, loggedIn);
        // The house is looked up before the rest of the path is checked, so an unknown house is a
        // 404 about the house even for an unknown sub-path.
        TAirspace& airspace = HouseNamed(site, s[2]);
        // Redirects to the house folder with the name AirspaceName gives and a closing slash.
        if (n == 3) return Redirect(HouseHref(site.Name, AirspaceName(airspace)));
        if (n == 4 && s[3].isEmpty()) return HousePage(site, airspace, loggedIn);
        if (n == 4 && s[3] == QStringLiteral("export.csv")) return ExportCsv(site, target);
        if (n == 5 && s[3] == QStringLiteral("chart")) {
            // The group is checked before the range, so an unknown group is refused even when
            // ?days= is also wrong.
            const QString group = ChartGroupOf(airspace, s[4]);
            return ChartPage(site, airspace, group, ChartRangeOf(site, airspace, target), loggedIn);
        }
    }
    Refuse(404, QStringLiteral("No such page."));
}

}  // namespace faldmark::web
