/*
 * Builds the server's link paths by nesting: a house link extends its site link, and chart and
 * export links extend the house link. Each name goes through EncodeSegment, so a slash or question
 * mark in a name stays inside its own segment.
 */
#include "web/links.h"

#include "util/datetime.h"
#include "web/request.h"

namespace faldmark::web {

QString IsoDate(TDateTime day) { return QString::fromStdString(rillog::FormatIsoDate(day)); }

QString SiteHref(const QString& site, int days) {
    const QString href = QStringLiteral("/site/") + EncodeSegment(site) + u'/';
    // Days of 0 or less give the bare "/site/Demo1/"; 7 gives "/site/Demo1/?days=7".
    return days > 0 ? href + QStringLiteral("?days=%1").arg(days) : href;
}

QString HouseHref(const QString& site, const QString& airspace) {
    // No days are passed, so a house link never carries a period.
    return SiteHref(site) + EncodeSegment(airspace) + u'/';
}

QString ChartHref(const QString& site, const QString& airspace, const QString& group, TDateTime end, int days) {
    return HouseHref(site, airspace) + QStringLiteral("chart/") + EncodeSegment(group) +
           QStringLiteral("?end=%1&days=%2").arg(IsoDate(end)).arg(days);
}

QString ExportHref(const QString& site, const QString& airspace) {
    return HouseHref(site, airspace) + QStringLiteral("export.csv");
}

}  // namespace faldmark::web
