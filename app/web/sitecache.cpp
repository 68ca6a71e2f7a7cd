#include "web/sitecache.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include "platform/error.h"
#include "sites/sitemanager.h"

namespace faldmark::web {

namespace {

void AddEntries(const QString& folder, int depth, QByteArray& stamp) {
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    for (const QFileInfo& e : entries) {
        stamp += e.fileName().toUtf8() + '\0' + QByteArray::number(e.size()) + '\0' +
                 QByteArray::number(e.lastModified().toMSecsSinceEpoch()) + '\n';
        if (e.isDir() && depth > 0) AddEntries(e.filePath(), depth - 1, stamp);
    }
}

}  // namespace

QByteArray FolderStamp(const QString& folder) {
    QByteArray stamp;
    AddEntries(folder, 1, stamp);
    return stamp;
}

std::vector<TWebSite*> TSiteCache::All() {
    std::vector<TWebSite*> all;
    for (const TAddedSite& site : RegisteredSites()) all.push_back(Refresh(site.Name, site.Folder()));
    return all;
}

TWebSite* TSiteCache::Find(const QString& name) {
    for (const TAddedSite& site : RegisteredSites())
        if (site.Name.compare(name, Qt::CaseInsensitive) == 0) return Refresh(site.Name, site.Folder());
    return nullptr;
}

TWebSite* TSiteCache::Refresh(const QString& name, const QString& folder) {
    auto& entry = sites_[name.toLower()];
    const QByteArray stamp = FolderStamp(folder);
    if (entry && entry->Folder == folder && entry->Stamp == stamp) return entry.get();
    // The old site closes before the new one opens: they share the
    // program-wide evaluation state.
    entry.reset();
    entry = std::make_unique<TWebSite>();
    entry->Name = name;
    entry->Folder = folder;
    entry->Stamp = stamp;
    if (!QFileInfo(folder).isDir()) {
        entry->Problem = QStringLiteral("The site folder %1 is missing").arg(folder);
        return entry.get();
    }
    try {
        entry->Open = OpenSite(folder);
    } catch (const std::exception& e) {
        entry->Problem = QString::fromStdString(e.what());
    }
    // Opening makes the site's working folders when they are missing: the
    // stamp is taken afterwards, so that this is no change next time.
    entry->Stamp = FolderStamp(folder);
    return entry.get();
}

}  // namespace faldmark::web
