/*
 * Turns the -D switch of a command-line text into a TDownloadSelection and reads the adl.dat list
 * only when F is among its letters.
 */
#include "shell/downloadswitches.h"

namespace faldmark {

TDownloadSelection ParseDownloadSwitches(const QString& commandLine, const QString& mainLogDir) {
    TDownloadSelection request;
    // Only the first -D counts; any later one is ignored.
    qsizetype at = commandLine.indexOf(QStringLiteral("-D"));
    if (at < 0) return request;
    // A bare -D already means the selected sites. Worked example: "-DAX" gives selected, all sites
    // and exit afterwards.
    request.Flags = TDownloadSelection::kSelected;
    // The letters are bits: a repeated one changes nothing.
    for (qsizetype i = at + 2; i < commandLine.size(); ++i) {
        QChar c = commandLine[i];
        if (c == u'A')
            request.Flags |= TDownloadSelection::kAllSites;
        else if (c == u'F')
            request.Flags |= TDownloadSelection::kFileList;
        else if (c == u'S')
            request.Flags |= TDownloadSelection::kSelected;
        else if (c == u'X')
            request.Flags |= TDownloadSelection::kExitAfterwards;
        else
            break;
    }
    if (request.Has(TDownloadSelection::kFileList)) request.ListedSites = ReadDownloadList(mainLogDir);
    return request;
}

}  // namespace faldmark
