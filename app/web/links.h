// The server's addresses, built one way: every name percent-encoded as a
// path segment, dates as yyyy-mm-dd.
#pragma once

#include <QString>

#include "platform/datetime.h"

namespace faldmark::web {

QString SiteHref(const QString& site, int days = 0);  // days 0: no period chosen
QString HouseHref(const QString& site, const QString& airspace);
QString ChartHref(const QString& site, const QString& airspace, const QString& group, TDateTime end, int days);
QString ExportHref(const QString& site, const QString& airspace);
QString IsoDate(TDateTime day);

}  // namespace faldmark::web
