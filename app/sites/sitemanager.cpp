#include "sites/sitemanager.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

#include "platform/error.h"
#include "platform/files.h"
#include "platform/helpers.h"
#include "platform/inifile.h"
#include "platform/inireg.h"

namespace faldmark {
namespace {

const QString kSites = QStringLiteral("Sites");
const QString kSite = QStringLiteral("Site");
const QString kSiteID = QStringLiteral("SiteID");

QString WithoutSlash(const QString& folder) {
    QString clean = QDir::cleanPath(ToSlashes(folder));
    return clean;
}

void Register(const TAddedSite& site, const RegistryFile& registry) {
    const QString section = TIniReg::SectionOf(kSites + u'\\' + site.Name);
    registry.Modify([&](RegDocument& doc) {
        doc.SetValue(section, RegValue::MakeString(QStringLiteral("Path"), site.Path));
        doc.SetValue(section, RegValue::MakeString(kSiteID, site.SiteID));
    });
}

}  // namespace

QString FolderName(const QString& folder) { return QFileInfo(WithoutSlash(folder)).fileName(); }

QStringList RegisteredSiteFolders(const RegistryFile& registry) {
    QStringList folders;
    TIniReg sites(kSites, registry, TIniReg::kReadOnly);
    for (const QString& name : sites.GetKeyNames()) {
        TIniReg site(kSites + u'\\' + name, registry, TIniReg::kReadOnly);
        QString path;
        try {
            path = ToSlashes(site.ReadString(QStringLiteral("Path"), QString()));
        } catch (const RegistryError&) {
            // A damaged Path: the site is listed under its name alone, so
            // that it can still be removed.
        }
        // As TRegSite joins them: no separator is put between the two.
        folders << WithoutSlash(path + name);
    }
    return folders;
}

bool IsCandidateSite(const QString& folder, const QString& name, const QStringList& currentSites) {
    if (name.compare(QStringLiteral("bin"), Qt::CaseInsensitive) == 0) return false;
    if (!IsPlainFileName(name)) return false;
    const QString path = WithoutSlash(WithSlash(ToSlashes(folder)) + name);
    if (!DirectoryExists(path)) return false;
    if (currentSites.contains(path)) return false;
    return FileExists(FindFileIgnoringCase(path, QStringLiteral("site.ini")));
}

QStringList CandidateSites(const QString& folder, const QStringList& currentSites) {
    QStringList candidates;
    const QString base = WithoutSlash(folder);
    const QDir dir(base);
    const QStringList names = dir.entryList(QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& name : names)
        if (IsCandidateSite(base, name, currentSites)) candidates << WithoutSlash(WithSlash(base) + name);
    std::sort(candidates.begin(), candidates.end());
    return candidates;
}

TAddedSite AddNewSite(const QString& mainLogDir, const QString& name, const RegistryFile& registry) {
    if (!IsPlainFileName(name))
        throw Error(QStringLiteral("%1 is not a site name: a site name is a folder name without \"/\"")
                        .arg(PrintableName(name)));
    TAddedSite site;
    site.Name = name;
    site.Path = WithSlash(ToSlashes(mainLogDir));
    EnsureFolder(site.Folder());
    // The site's own identifier when its site.ini has one.
    TIniFile ini(FindFileIgnoringCase(site.Folder(), QStringLiteral("site.ini")));
    site.SiteID = ini.ReadString(kSite, kSiteID, name);
    ini.WriteString(kSite, kSiteID, site.SiteID);
    Register(site, registry);
    return site;
}

TAddedSite AddSiteFolder(const QString& folder, const RegistryFile& registry) {
    const QString path = WithoutSlash(QFileInfo(ToSlashes(folder)).absoluteFilePath());
    const QFileInfo info(path);
    const QString name = info.fileName();
    const QString parent = info.path();
    if (!DirectoryExists(path)) throw Error(QStringLiteral("There is no folder %1").arg(PrintableName(path)));
    if (RegisteredSiteFolders(registry).contains(path))
        throw Error(QStringLiteral("%1 is registered already").arg(PrintableName(path)));
    if (!IsCandidateSite(parent, name, {}))
        throw Error(QStringLiteral("%1 is no site folder: a site folder holds a site.ini and is not named bin")
                        .arg(PrintableName(path)));
    TAddedSite site;
    // Keys are compared ignoring case, but the folder is found by its
    // spelling on disk: name and path keep it.
    site.Name = name;
    site.Path = WithSlash(parent);
    site.SiteID = TIniFile(FindFileIgnoringCase(path, QStringLiteral("site.ini"))).ReadString(kSite, kSiteID, QString());
    Register(site, registry);
    return site;
}

bool RemoveSite(const QString& name, const RegistryFile& registry) {
    if (name.isEmpty()) return false;
    TIniReg sites(kSites, registry, TIniReg::kReadOnly);
    if (!sites.GetKeyNames().contains(name, Qt::CaseInsensitive)) return false;
    sites.DeleteKey(name);
    return true;
}

}  // namespace faldmark
