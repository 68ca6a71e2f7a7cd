// The download asked for on the command line with "-D" followed by letters:
// A all sites, F the sites listed in adl.dat, S the selected ones, X close
// the program afterwards.  Scanning stops at the first other character.
#pragma once

#include <QString>
#include <QStringList>

namespace faldmark {

struct TDownloadRequest {
    enum Flag : int { AllSites = 1, Selected = 2, FileList = 4, ExitAfterwards = 128 };

    // 0 when nothing is asked for; with "-D" at least Selected.
    int Flags = 0;
    // With F: the site names of adl.dat (compared ignoring case).
    QStringList Sites;

    bool Wanted() const { return Flags != 0; }
    bool Has(Flag f) const { return (Flags & f) != 0; }
};

// Reads "-D" and its letters from the command-line text; with F, the site
// names from mainLogDir + "adl.dat" when that file exists (one a line,
// blank lines left out).
TDownloadRequest ParseDownloadSwitches(const QString& commandLine, const QString& mainLogDir);

}  // namespace faldmark
