// The pages of one house: its report, a chart group drawn inline with
// links that page and zoom it, and the CSV export.
#pragma once

#include <QString>

#include "charts/chartgroup.h"
#include "web/reply.h"
#include "web/request.h"

namespace faldmark {
class TAirspace;
}

namespace faldmark::web {

struct TWebSite;

inline constexpr int kDefaultChartDays = 7;
inline constexpr int kMaxChartDays = 50;

TReply HousePage(TWebSite& site, TAirspace& airspace, bool loggedIn);

// The group the URL names (refused when the house has none of that name)
// and the range of ?end= and ?days= (refused when days lies outside 1-50 or
// end outside the logged days).
QString ChartGroupOf(TAirspace& airspace, const QString& name);
TChartRange ChartRangeOf(TWebSite& site, TAirspace& airspace, const TRequestTarget& target);

TReply ChartPage(TWebSite& site, TAirspace& airspace, const QString& group, const TChartRange& range, bool loggedIn);

// ?from=&to=&interval=&series= as the export writes them; refused for dates
// outside the logged days, an interval below 1 second, unknown series or
// more rows than a browser should be sent at once.
TReply ExportCsv(TWebSite& site, const TRequestTarget& target);

}  // namespace faldmark::web
