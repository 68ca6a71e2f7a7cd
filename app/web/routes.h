// Which page or JSON answer a request path names.  Sites and houses are
// looked up by name among the registered sites and the site's airspaces;
// what is not there is a 404, never a path on disk.
#pragma once

#include "web/reply.h"
#include "web/request.h"

namespace faldmark::web {

class TSiteCache;

// The answer to a GET (or HEAD) of target; throws THttpError for what
// cannot be answered.
TReply RouteGet(TSiteCache& sites, const TRequestTarget& target, bool loggedIn);

// Whether the path is under /api/ (its refusals are JSON too).
bool IsApiPath(const TRequestTarget& target);

}  // namespace faldmark::web
