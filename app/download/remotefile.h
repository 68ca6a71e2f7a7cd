// A log file listed on the server: its local name and the time stamp its
// name carries (site-2004-07-27-0930.qkd was written on 27 July 2004 09:30).
#pragma once

#include <QString>

#include "platform/datetime.h"

namespace faldmark {

struct TRemoteFile {
    // name: the listed (server) name, mapped to the local name.
    TRemoteFile(const QString& listedName, qint64 size);

    QString name;
    qint32 size = 0;
    TDateTime dateTime = 0;
    // False for a log file name whose stamp does not read: its time is 0,
    // older than any fetched file, so a damaged name is never taken as the
    // newest log.  Names of other files get the current time.
    bool stampRead = true;
};

}  // namespace faldmark
