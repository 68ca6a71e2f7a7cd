// The pages of the farm: "/" with every registered site as a card, and a
// site's own page, each with the site's overview for a period.
#pragma once

#include "web/reply.h"
#include "web/request.h"

namespace faldmark::web {

class TSiteCache;
struct TWebSite;

// The period of ?days= (1, 7, 14 or 30; the default without one); refuses
// anything else.
int OverviewDays(const TRequestTarget& target);

TReply FarmPage(TSiteCache& sites, const TRequestTarget& target, bool loggedIn);
TReply SitePage(TWebSite& site, const TRequestTarget& target, bool loggedIn);

}  // namespace faldmark::web
