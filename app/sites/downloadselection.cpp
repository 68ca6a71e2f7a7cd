/*
 * Reads adl.dat from mainLogDir whatever the case of its name; a file that fails to load gives no
 * names.
 */
#include "sites/downloadselection.h"

#include "platform/files.h"
#include "platform/helpers.h"
#include "platform/textfile.h"

namespace faldmark {

QStringList ReadDownloadList(const QString& mainLogDir) {
    TextFile file;
    if (!file.Load(FindFileIgnoringCase(WithSlash(mainLogDir), QStringLiteral("adl.dat")))) return {};
    QStringList names;
    for (const QString& line : file.lines)
        if (!line.trimmed().isEmpty()) names << line.trimmed();
    return names;
}

}  // namespace faldmark
