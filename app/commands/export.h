// The data export: chosen logged series of the open site written to a CSV
// file on a regular time grid, one line per grid row from the start date
// (00:00) up to the day after the end date.
#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <vector>

#include "platform/datetime.h"

namespace faldmark {

class TLogMgr;

struct TExportRequest {
    // Library series indices to write, in any order; written in library order.
    std::vector<int> Series;
    TDateTime StartDate = 0, EndDate = 0;  // whole days; the end day is included
    // Seconds between rows, as the user typed it.
    QString Interval = QStringLiteral("900");
    // A SITE column after DATE and TIME holding SiteName.
    bool SiteColumn = false;
    QString SiteName;
    QString Directory, FileName;
};

// The interval text as seconds.  Throws ConvertError for text that is not a
// whole number and Error for one below 1 second (the grid would not move);
// both messages begin "Export interval: ".
int ExportInterval(const QString& text);

// Writes the file and returns its path.  A row's date is written in fs's
// short date format and its time in fs's long time format (the window
// passes the formats on screen, faldmark-cli the ISO ones); values always
// have "." as decimal separator, which keeps a comma between fields only.
// progress gets 0 ... 100 as rows are
// written.  Throws Error "No data" when the source has no series, and the
// interval's error before anything is written; Error when no file name is
// given, or the folder or the file cannot be made or written (the system's
// reason).  An older file of that name is replaced only by a whole new one.
QString ExportData(TLogMgr& logMgr, const TExportRequest& request, const TFormatSettings& fs,
                   const std::function<void(int)>& progress = {});

// The same text handed to `write` in pieces instead of a file (Directory
// and FileName are not used): the heading line, the rows and a closing line
// break.  Throws as ExportData does before the first piece.
void ExportText(TLogMgr& logMgr, const TExportRequest& request, const TFormatSettings& fs,
                const std::function<void(const QByteArray&)>& write, const std::function<void(int)>& progress = {});

}  // namespace faldmark
