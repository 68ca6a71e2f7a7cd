#include "shell/downloadswitches.h"

#include "platform/files.h"
#include "platform/textfile.h"

namespace faldmark {

TDownloadRequest ParseDownloadSwitches(const QString& commandLine, const QString& mainLogDir) {
    TDownloadRequest request;
    qsizetype at = commandLine.indexOf(QStringLiteral("-D"));
    if (at < 0) return request;
    request.Flags = TDownloadRequest::Selected;
    // The letters are bits: a repeated one changes nothing.
    for (qsizetype i = at + 2; i < commandLine.size(); ++i) {
        QChar c = commandLine[i];
        if (c == u'A')
            request.Flags |= TDownloadRequest::AllSites;
        else if (c == u'F')
            request.Flags |= TDownloadRequest::FileList;
        else if (c == u'S')
            request.Flags |= TDownloadRequest::Selected;
        else if (c == u'X')
            request.Flags |= TDownloadRequest::ExitAfterwards;
        else
            break;
    }
    if (request.Has(TDownloadRequest::FileList)) {
        const QString list = mainLogDir + QStringLiteral("adl.dat");
        TextFile file;
        if (FileExists(list) && file.Load(list))
            for (const QString& line : file.lines)
                if (!line.trimmed().isEmpty()) request.Sites << line.trimmed();
    }
    return request;
}

}  // namespace faldmark
