#include "sites/sitemanager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <optional>

#include "platform/error.h"
#include "platform/filelock.h"
#include "platform/files.h"
#include "platform/atomicfile.h"
#include "platform/helpers.h"
#include "platform/inifile.h"
#include "platform/inireg.h"
#include "sites/sitekeys.h"

namespace faldmark {
namespace {

const QString kSiteID = QStringLiteral("SiteID");

QString WithoutSlash(const QString& folder) {
    QString clean = QDir::cleanPath(ToSlashes(folder));
    return clean;
}

void Register(const TAddedSite& site, const RegistryFile& registry) {
    const QString section = TIniReg::SectionOf(kSitesKey + u'\\' + site.Name);
    registry.Modify([&](RegDocument& doc) {
        doc.SetValue(section, RegValue::MakeString(QStringLiteral("Path"), site.Path));
        doc.SetValue(section, RegValue::MakeString(kSiteID, site.SiteID));
    });
}

// The registered site of that name, ignoring case, or null.
std::optional<TAddedSite> RegisteredNamed(const QString& name, const RegistryFile& registry) {
    for (const TAddedSite& site : RegisteredSites(registry))
        if (site.Name.compare(name, Qt::CaseInsensitive) == 0) return site;
    return std::nullopt;
}

// Settings keys compare ignoring case: a second site of a registered name
// would take the first one's key over.
void RefuseRegisteredName(const QString& name, const RegistryFile& registry) {
    const std::optional<TAddedSite> known = RegisteredNamed(name, registry);
    if (!known) return;
    const QString same = known->Name == name ? QString()
                                             : QStringLiteral(" (site names are the same whatever their case)");
    throw Error(QStringLiteral("The site %1 is registered already, with the folder %2: %3 is not added%4")
                    .arg(PrintableName(known->Name), PrintableName(known->Folder()), PrintableName(name), same));
}

// site.ini of a new site as it was before, to be put back when the adding
// fails after writing it.
class TSiteIniUndo {
public:
    explicit TSiteIniUndo(const QString& path) : path_(path), existed_(FileExists(path)) {
        QFile f(path);
        if (existed_ && f.open(QIODevice::ReadOnly)) bytes_ = f.readAll();
        lockExisted_ = FileExists(FileLock::LockPathOf(path));
    }
    void Undo() const {
        if (existed_) {
            try {
                WriteFileAtomically(path_, bytes_, WriteRule::SiteFile());
            } catch (const Error&) {
                // What cannot be written now stays as the failed write left it.
            }
        } else {
            QFile::remove(path_);
        }
        if (!lockExisted_) QFile::remove(FileLock::LockPathOf(path_));
    }

private:
    QString path_;
    bool existed_;
    bool lockExisted_ = false;
    QByteArray bytes_;
};

}  // namespace

QString FolderName(const QString& folder) { return QFileInfo(WithoutSlash(folder)).fileName(); }

std::vector<TAddedSite> RegisteredSites(const RegistryFile& registry) {
    std::vector<TAddedSite> sites;
    TIniReg keys(kSitesKey, registry, TIniReg::kReadOnly);
    for (const QString& name : keys.GetKeyNames()) {
        TIniReg site(kSitesKey + u'\\' + name, registry, TIniReg::kReadOnly);
        TAddedSite entry;
        entry.Name = name;
        try {
            entry.Path = ToSlashes(site.ReadString(QStringLiteral("Path"), QString()));
            entry.SiteID = site.ReadString(kSiteID, QString());
        } catch (const RegistryError&) {
            // A damaged value: the site is listed under its name alone, so
            // that it can still be removed.
        }
        sites.push_back(entry);
    }
    return sites;
}

QStringList RegisteredSiteFolders(const RegistryFile& registry) {
    QStringList folders;
    // As TRegSite joins them: no separator is put between the two.
    for (const TAddedSite& site : RegisteredSites(registry)) folders << WithoutSlash(site.Folder());
    return folders;
}

QString SiteNameProblem(const QString& typed) {
    const QString name = typed.trimmed();
    if (name.isEmpty()) return QStringLiteral("A site name cannot be empty");
    const QString shown = u'"' + PrintableName(name) + u'"';
    if (name == u"." || name == u"..")
        return QStringLiteral("%1 cannot be a site name: it names a folder itself, not a folder of its own").arg(shown);
    if (name.contains(u'/') || name.contains(u'\\'))
        return QStringLiteral("%1 cannot be a site name: a site name is a folder name, without \"/\" or \"\\\"").arg(shown);
    if (!IsPlainFileName(name))
        return QStringLiteral("%1 cannot be a site name: it holds a control character (a line break, a tab)").arg(shown);
    if (name.compare(QStringLiteral("bin"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("%1 cannot be a site name: a folder named bin holds programs, never a site").arg(shown);
    return QString();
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

TAddedSite AddNewSite(const QString& mainLogDir, const QString& typed, const RegistryFile& registry) {
    const QString problem = SiteNameProblem(typed);
    if (!problem.isEmpty()) throw Error(problem);
    const QString name = typed.trimmed();
    RefuseRegisteredName(name, registry);

    TAddedSite site;
    site.Path = WithSlash(ToSlashes(mainLogDir));
    // One folder per name whatever its case, as on the Windows machines the
    // site folders come from: an unregistered "Farm2" is farm2's folder.
    site.Name = QFileInfo(FindFileIgnoringCase(site.Path, name)).fileName();
    RefuseRegisteredName(site.Name, registry);

    // A failure part-way removes what this call made: the folders, a new
    // site.ini and its lock; an existing site.ini gets its old contents.
    TNewFolders folders;
    folders.Ensure(site.Folder());
    const QString iniPath = FindFileIgnoringCase(site.Folder(), QStringLiteral("site.ini"));
    const TSiteIniUndo undo(iniPath);
    try {
        // The site's own identifier when its site.ini has one.
        TIniFile ini(iniPath, WriteRule::SiteFile());
        site.SiteID = ini.ReadString(kSiteSection, kSiteID, name);
        ini.WriteString(kSiteSection, kSiteID, site.SiteID);
        Register(site, registry);
    } catch (...) {
        undo.Undo();
        throw;
    }
    folders.Keep();
    return site;
}

TAddedSite AddSiteFolder(const QString& folder, const RegistryFile& registry) {
    const QString path = WithoutSlash(QFileInfo(ToSlashes(folder)).absoluteFilePath());
    const QFileInfo info(path);
    const QString name = info.fileName();
    const QString parent = info.path();
    if (!DirectoryExists(path)) throw Error(QStringLiteral("There is no folder %1").arg(PrintableName(path)));
    RefuseRegisteredName(name, registry);
    if (name.compare(QStringLiteral("bin"), Qt::CaseInsensitive) == 0)
        throw Error(QStringLiteral("%1 is no site folder: a folder named bin holds programs, never a site")
                        .arg(PrintableName(path)));
    if (!IsCandidateSite(parent, name, {}))
        throw Error(QStringLiteral("%1 is no site folder: a site folder holds a site.ini").arg(PrintableName(path)));
    TAddedSite site;
    // Keys are compared ignoring case, but the folder is found by its
    // spelling on disk: name and path keep it.
    site.Name = name;
    site.Path = WithSlash(parent);
    site.SiteID = TIniFile(FindFileIgnoringCase(path, QStringLiteral("site.ini"))).ReadString(kSiteSection, kSiteID, QString());
    Register(site, registry);
    return site;
}

bool RemoveSite(const QString& name, const RegistryFile& registry) {
    if (name.isEmpty()) return false;
    TIniReg sites(kSitesKey, registry, TIniReg::kReadOnly);
    if (!sites.GetKeyNames().contains(name, Qt::CaseInsensitive)) return false;
    sites.DeleteKey(name);
    return true;
}

}  // namespace faldmark
