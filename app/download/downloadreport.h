// The statistics report a download run posts to the maker's report script
// when the setting Qkr is on: who ran it, the program version, when, how
// long, the HTTP counters and each site's summary.  Every value is
// URL-encoded; the password is never part of it.
#pragma once

#include <QByteArray>
#include <QString>
#include <utility>
#include <vector>

#include "download/ftpbyhttp.h"
#include "platform/datetime.h"

namespace faldmark {

struct TReportValues {
    QString recipient;
    QString userName;
    QString programVersion;
    TDateTime runStart = 0;
    TDateTime now = 0;
    bool dialsBeforeDownload = false;
    HttpCounters counters;
    // Site number (0-based, selector order) and its download summary.
    std::vector<std::pair<int, QString>> sites;
};

// The form body, "name=value" pairs joined by "&".
QByteArray ReportBody(const TReportValues& values);

}  // namespace faldmark
