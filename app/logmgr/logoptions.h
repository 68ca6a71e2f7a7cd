// The program-wide switches the log manager follows.  The program fills them
// from its settings at start (and SaveSeriesNames from its command line);
// every log manager created afterwards uses them.
#pragma once

#include <QStringList>

namespace faldmark {

struct TLogOptions {
    // Library option 1: logged times as the controller's clock gave them.
    bool UseLogTime = false;
    // Library option to add every log file; also lets masks with "LOG" pass.
    bool AddLogSrc = false;
    // Masks with "LOG" (the old log-file extension) pass.
    bool OldLogExt = false;
    // Write the series names of each site opened to its logmgrseries.txt.
    bool SaveSeriesNames = false;
    // Delete the damaged and superseded log files when the log manager
    // closes, as the program does on closing a site.  Commands that only
    // read a site turn it off: reading never deletes anything.
    bool CleanupOnClose = true;

    // UseLogTime, AddLogSrc and OldLogExt from the settings key "Settings".
    static TLogOptions FromSettings();
    // The program's first argument containing a lower-case "l" asks for the
    // series names to be written.
    static bool WantsSeriesNames(const QStringList& arguments);
};

// The switches in effect for the program.
TLogOptions& LogOptions();

}  // namespace faldmark
