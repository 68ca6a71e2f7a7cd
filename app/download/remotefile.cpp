/*
 * Builds a TRemoteFile from one entry of a server listing. The listed name is mapped to its local
 * form. A name containing ".qkd" gets its date and time from the stamp in the name, read by
 * ReadStamp; any other file gets the current time.
 */
#include "download/remotefile.h"

#include <QDate>
#include <QTime>

#include "download/servername.h"

namespace faldmark {
namespace {

// Year, month and day each before a "-", then hhmm, after the first "-".
bool ReadStamp(const QString& name, TDateTime& out) {
    const qsizetype first = name.indexOf(u'-');
    if (first < 0) return false;
    // The stamp starts after the first dash, so site-2004-07-27-0930.qkd yields 2004, 7 and 27,
    // leaving "0930.qkd", whose first four characters give 09 and 30.
    QStringView rest = QStringView(name).mid(first + 1);
    int parts[3] = {0, 0, 0};
    for (int& part : parts) {
        const qsizetype dash = rest.indexOf(u'-');
        if (dash < 0) return false;
        bool ok = false;
        part = rest.left(dash).toInt(&ok);
        if (!ok) return false;
        rest = rest.mid(dash + 1);
    }
    bool hourOk = false, minuteOk = false;
    const int hour = rest.mid(0, 2).toInt(&hourOk);
    const int minute = rest.mid(2, 2).toInt(&minuteOk);
    const QDate date(parts[0], parts[1], parts[2]);
    const QTime time(hour, minute);
    // A rest shorter than four digits fails toInt; QDate and QTime reject values such as month 13
    // or minute 75.
    if (!hourOk || !minuteOk || !date.isValid() || !time.isValid()) return false;
    out = ToDateTime(date, time);
    return true;
}

}  // namespace

TRemoteFile::TRemoteFile(const QString& listedName, qint64 listedSize)
    : name(ServerToLocalName(listedName)), size(qint32(listedSize)) {
    if (!name.contains(QLatin1String(".qkd"))) {
        dateTime = Now();
        return;
    }
    stampRead = ReadStamp(name, dateTime);
    if (!stampRead) dateTime = 0;
}

}  // namespace faldmark
