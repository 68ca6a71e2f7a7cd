#include "sites/dropimport.h"

#include <QFile>

#include "platform/atomicfile.h"
#include "platform/error.h"
#include "platform/errorlog.h"
#include "platform/files.h"
#include "platform/helpers.h"

namespace faldmark {
namespace {

// An identifier that picks this site's files only.
bool UsableId(const QString& id) {
    return IsPlainFileName(id) && !id.contains(u'*') && !id.contains(u'?');
}

// The sub-folder of the site whatever the case of its name on disk,
// created when missing.
QString SubFolder(const QString& siteFolder, const QString& name) {
    const QString dir = WithSlash(FindFileIgnoringCase(siteFolder, name));
    EnsureFolder(dir);
    return dir;
}

// Copies, then deletes the dropped file; true when it was moved.
bool Move(const QString& source, const QString& destFolder, const QString& destName) {
    try {
        // Dropped files come from outside: a link in the way is replaced.
        CopyFileAtomically(source, FindFileIgnoringCase(destFolder, destName), WriteRule::FromServer());
    } catch (const Error& e) {
        ReportError(QStringLiteral("Dropped file %1 not imported: %2").arg(source, e.Message()), kErrorHandled);
        return false;
    }
    if (!QFile::remove(source))
        ReportError(QStringLiteral("Dropped file %1 imported but not deleted").arg(source), kErrorHandled);
    return true;
}

}  // namespace

int ImportDroppedFiles(const QString& dropFolder, const QString& siteId, const QString& siteFolder,
                       const QString& sitesPath, const QStringList& otherSiteIds) {
    if (dropFolder.isEmpty() || !DirectoryExists(dropFolder)) return 0;
    const QString drop = WithSlash(dropFolder);
    // Mostly nothing was dropped: one look instead of one per kind of file.
    if (FindFiles(drop, QStringLiteral("*")).isEmpty()) return 0;
    const QString site = WithSlash(siteFolder);
    QStringList longerIds;  // other sites' identifiers that begin with this one
    for (const QString& other : otherSiteIds)
        if (other.size() > siteId.size() && other.startsWith(siteId, Qt::CaseInsensitive)) longerIds << other;
    const auto ofALongerId = [&](const QString& name) {
        for (const QString& other : longerIds)
            if (name.startsWith(other, Qt::CaseInsensitive)) return true;
        return false;
    };
    int moved = 0;
    auto each = [&](const QString& mask, auto&& destination) {
        for (const QString& name : FindFiles(drop, mask)) {
            if (!FileExists(drop + name)) continue;  // folders and the like
            if (ofALongerId(name)) continue;
            QString folder, destName;
            try {
                // A newline or a tab in a name would make a file no one can
                // open by its name, and break the log line that tells of it.
                if (!IsPlainFileName(name)) throw Error(QStringLiteral("its name holds a control character"));
                if (!destination(name, folder, destName)) continue;
            } catch (const Error& e) {
                ReportError(QStringLiteral("Dropped file %1 not imported: %2").arg(PrintableName(drop + name), e.Message()),
                            kErrorHandled);
                continue;
            }
            if (Move(drop + name, folder, destName)) ++moved;
        }
    };
    const auto stripped = [&](const QString& name) { return name.mid(siteId.size()); };

    if (UsableId(siteId)) {
        each(siteId + QStringLiteral("*.qkd"), [&](const QString& name, QString& folder, QString& dest) {
            folder = site;
            dest = name;
            return true;
        });
        each(siteId + QStringLiteral("*.bch"), [&](const QString& name, QString& folder, QString& dest) {
            folder = SubFolder(site, QStringLiteral("batches"));
            dest = stripped(name);
            return true;
        });
        each(siteId + QStringLiteral("*.csv"), [&](const QString& name, QString& folder, QString& dest) {
            folder = SubFolder(site, QStringLiteral("csvdata"));
            dest = stripped(name);
            return true;
        });
        // Site files are named by the controller's ProcID, which may itself
        // start with letters of another case: the prefix must match exactly.
        each(siteId + QStringLiteral("*.ste"), [&](const QString& name, QString& folder, QString& dest) {
            if (!name.startsWith(siteId, Qt::CaseSensitive)) return false;
            folder = site;
            dest = stripped(name);
            return true;
        });
        each(siteId + QStringLiteral("site.ini"), [&](const QString&, QString& folder, QString& dest) {
            folder = site;
            dest = QStringLiteral("site.ini");
            return true;
        });
    }
    if (!sitesPath.isEmpty())
        each(QStringLiteral("qkt.dat"), [&](const QString&, QString& folder, QString& dest) {
            folder = WithSlash(sitesPath);
            dest = QStringLiteral("qkt.dat");
            return true;
        });
    return moved;
}

}  // namespace faldmark
