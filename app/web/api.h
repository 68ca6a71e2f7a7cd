// The same figures as the pages, as JSON for scripts: the sites, a site's
// overview cells with their age, a house's report rows and a chart group's
// series with null where nothing was logged.
#pragma once

#include <QString>

#include "charts/chartgroup.h"
#include "web/reply.h"
#include "web/request.h"

namespace faldmark {
class TAirspace;
}

namespace faldmark::web {

class TSiteCache;
struct TWebSite;

TReply ApiSites(TSiteCache& sites);
TReply ApiOverview(TWebSite& site, const TRequestTarget& target);
TReply ApiReport(TWebSite& site, TAirspace& airspace);
TReply ApiChart(TWebSite& site, TAirspace& airspace, const QString& group, const TChartRange& range);

}  // namespace faldmark::web
