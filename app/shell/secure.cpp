#include "shell/secure.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <memory>
#include <vector>

#include "platform/atomicfile.h"
#include "platform/error.h"
#include "platform/errorlog.h"
#include "platform/files.h"
#include "platform/helpers.h"
#include "platform/inireg.h"
#include "platform/encr.h"

namespace faldmark {
namespace {

const QString kSettings = QStringLiteral("Settings");

QString SiteKey(const QString& name) { return QStringLiteral("Sites\\") + name; }

// The names of the registered sites, which the settings compare ignoring
// case.  A package's site is resolved against them, so that "FARM1" names
// the registered "Farm1" and its folder, the one the program opens; a name
// that is new is added, so that two records of one package in other case
// are one site.
class TSiteNames {
public:
    explicit TSiteNames(const RegDocument& doc) : names_(doc.SubKeyNames(TIniReg::SectionOf(QStringLiteral("Sites")))) {}
    QString Resolve(const QString& name) {
        for (const QString& known : names_)
            if (known.compare(name, Qt::CaseInsensitive) == 0) return known;
        names_ << name;
        return name;
    }

private:
    QStringList names_;
};

// The stored Path of a site, or "" when it has none.
QString StoredPath(const RegDocument& doc, const QString& siteName) {
    const RegValue* v = doc.FindValue(TIniReg::SectionOf(SiteKey(siteName)), QStringLiteral("Path"));
    return v && v->kind == RegValue::String ? v->text : QString();
}

QByteArray ReadPackage(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) throw Error(QStringLiteral("Cannot open file %1: %2").arg(path, f.errorString()));
    // A site data package holds at most a few hundred files of 35,000 bytes;
    // anything far larger is no package.
    constexpr qint64 kMaxPackageBytes = 64 * 1024 * 1024;
    if (f.size() > kMaxPackageBytes)
        throw Error(QStringLiteral("%1 is larger than %2 bytes: no package").arg(path).arg(kMaxPackageBytes));
    QByteArray data = f.readAll();
    if (f.error() != QFileDevice::NoError)
        throw Error(QStringLiteral("Cannot read file %1: %2").arg(path, f.errorString()));
    return data;
}

void DeletePackage(const QString& path) {
    QFile f(path);
    if (!f.remove()) throw Error(QStringLiteral("Cannot delete file %1: %2").arg(path, f.errorString()));
}

// The sub-folder of the site for a package file, by its extension.
QString FolderForExtension(const QString& name) {
    const QString upper = name.toUpper();
    if (upper.endsWith(QStringLiteral(".CSV"))) return QStringLiteral("csvdata");
    if (upper.endsWith(QStringLiteral(".BCH"))) return QStringLiteral("batches");
    if (upper.endsWith(QStringLiteral(".QKC"))) return QStringLiteral("qkcdata");
    return QString();
}

}  // namespace

const QString TSecure::kInitFileName = QStringLiteral("qkinit.dat");
const QString TSecure::kSiteDataFileName = QStringLiteral("qksitedata.dat");

QByteArray InitFilePassword(const RegistryFile& registry) {
    return TIniReg(kSettings, registry, TIniReg::kReadOnly).ReadString(QStringLiteral("InitFilePassword"), QStringLiteral("pazutkenoc38f")).toLatin1();
}

QByteArray ServerFilePassword(const RegistryFile& registry) {
    return TIniReg(kSettings, registry, TIniReg::kReadOnly).ReadString(QStringLiteral("FilePassword"), QStringLiteral("tobnaqelfrum")).toLatin1();
}

TStoredUser ReadStoredUser(const RegistryFile& registry) {
    const TIniReg settings(kSettings, registry, TIniReg::kReadOnly);
    return {settings.ReadString(QStringLiteral("UserN"), QStringLiteral("DemoUser")),
            settings.ReadString(QStringLiteral("UserP"), QStringLiteral("wabeskint"))};
}

TSecure::TSecure(const TProgramFolders& folders, const RegistryFile& registry) : registry_(registry) {
    TIniReg settings(kSettings, registry_);
    const TStoredUser user = ReadStoredUser(registry_);
    UserP = user.password;
    UserN = user.name;
    if (folders.MainLogDir.isEmpty()) return;

    const QString initFile = FindFileIgnoringCase(folders.ProgramFolder, kInitFileName);
    if (!folders.ProgramFolder.isEmpty() && FileExists(initFile)) {
        try {
            ProcessInitFile(folders.MainLogDir, initFile);
        } catch (const std::exception& e) {
            ReportError(QStringLiteral("Error occurred during processing initialization file") + initFile +
                            QStringLiteral(" - ") + QString::fromStdString(e.what()),
                        kErrorAbort);
        }
    }
    for (const QString& folder : {folders.MainLogDir, folders.DropFolder}) {
        if (folder.isEmpty()) continue;
        const QString siteData = FindFileIgnoringCase(folder, kSiteDataFileName);
        if (!FileExists(siteData)) continue;
        try {
            ProcessSiteData(siteData, folders.MainLogDir);
        } catch (const std::exception& e) {
            ReportError(QStringLiteral("Faldmark Error occurred during processing of site data file ") +
                            WithSlash(folder) + kSiteDataFileName + QStringLiteral(" - ") +
                            QString::fromStdString(e.what()),
                        kErrorAbort);
        }
    }
}

TInitPackage TSecure::ProcessInitFile(const QString& base, const QString& file) {
    // Decrypted into memory: the credentials never touch the disk in clear.
    bool paddingSound = false;
    const QByteArray plain = TCrypt(InitFilePassword(registry_)).DecryptToMemory(file, false, &paddingSound);
    TInitPackage package;
    try {
        package = ParseInitPackage(plain);
    } catch (const EPackageError& e) {
        // The files are padded when made: content that does not end in sound
        // padding was decrypted with another key than it was made with.
        if (!paddingSound)
            throw EPackageError(QStringLiteral("The start-up file decrypts to nonsense, so the password (setting "
                                               "InitFilePassword) is probably wrong: ") +
                                e.Message());
        throw EPackageError(QStringLiteral("The start-up file is damaged: ") + e.Message());
    }

    // Every site under the name it is registered with, its folder made;
    // then every setting in one change.  A failure leaves the settings as
    // they were and removes the folders made.
    const RegDocument before = *registry_.Read();
    TSiteNames names(before);
    for (TInitSite& site : package.Sites) site.Name = names.Resolve(site.Name);
    TNewFolders folders;
    for (const TInitSite& site : package.Sites) {
        QString path = StoredPath(before, site.Name);
        if (path.isEmpty()) path = base;
        folders.Ensure(ToSlashes(path) + site.Name);
    }
    registry_.Modify([&](RegDocument& doc) {
        const QString settings = TIniReg::SectionOf(kSettings);
        doc.SetValue(settings, RegValue::MakeString(QStringLiteral("UserN"), package.UserName));
        doc.SetValue(settings, RegValue::MakeString(QStringLiteral("UserP"), package.Password));
        for (const TInitSite& site : package.Sites) {
            const QString section = TIniReg::SectionOf(SiteKey(site.Name));
            QString path = StoredPath(doc, site.Name);
            if (path.isEmpty()) path = base;
            doc.SetValue(section, RegValue::MakeString(QStringLiteral("Path"), path));
            doc.SetValue(section, RegValue::MakeString(QStringLiteral("SiteID"), site.SiteID));
            doc.SetValue(section, RegValue::MakeDWord(QStringLiteral("ServerIndex"), static_cast<quint32>(site.ServerIndex)));
        }
    });
    folders.Keep();
    UserN = package.UserName;
    UserP = package.Password;
    DeletePackage(file);
    return package;
}

TSiteDataPackage TSecure::ProcessSiteData(const QString& file, const QString& base) {
    TSiteDataPackage package = ParseSiteDataPackage(ReadPackage(file));

    // The site under the name it is registered with, in its stored folder.
    const RegDocument before = *registry_.Read();
    package.SiteName = TSiteNames(before).Resolve(package.SiteName);
    const QString storedPath = StoredPath(before, package.SiteName);
    const QString path = storedPath.isEmpty() ? base : storedPath;
    const QString siteFolder = WithSlash(ToSlashes(path) + package.SiteName);

    // Where each file goes, all checked before anything is made.
    struct TPlacedFile {
        QString folder, path;
        const TPackageFile* file;
    };
    std::vector<TPlacedFile> placed;
    for (const TPackageFile& f : package.Files) {
        QString folder, name = f.Name;
        if (name.compare(QStringLiteral("qkt.dat"), Qt::CaseInsensitive) == 0) {
            // The shared templates file, under the name the program opens.
            folder = WithSlash(base);
            name = QStringLiteral("qkt.dat");
        } else {
            const QString sub = FolderForExtension(f.Name);
            folder = sub.isEmpty() ? siteFolder : WithSlash(FindFileIgnoringCase(siteFolder, sub));
        }
        const QString target = FindFileIgnoringCase(folder, name);
        if (DirectoryExists(target))
            throw Error(QStringLiteral("The package's file %1 cannot be written: %2 is a folder").arg(f.Name, target));
        // A later file of the same name, in whatever case, replaces the earlier.
        auto same = std::find_if(placed.begin(), placed.end(), [&](const TPlacedFile& p) {
            return p.path.compare(target, Qt::CaseInsensitive) == 0;
        });
        if (same != placed.end())
            same->file = &f;
        else
            placed.push_back({folder, target, &f});
    }

    // Every file is written beside its place first and renamed into it only
    // when all are written: a failure leaves no file of the package behind.
    TNewFolders folders;
    folders.Ensure(siteFolder);
    // The names come from the package: a link in the way is replaced, never
    // followed.
    std::vector<std::unique_ptr<AtomicWriter>> staged;
    for (const TPlacedFile& p : placed) {
        folders.Ensure(p.folder);
        auto out = std::make_unique<AtomicWriter>(p.path, WriteRule::FromServer());
        out->Write(p.file->Content);
        staged.push_back(std::move(out));
    }
    for (const auto& out : staged) out->Commit();
    folders.Keep();

    const QString section = TIniReg::SectionOf(SiteKey(package.SiteName));
    registry_.Modify([&](RegDocument& doc) {
        if (StoredPath(doc, package.SiteName).isEmpty())
            doc.SetValue(section, RegValue::MakeString(QStringLiteral("Path"), path));
        doc.SetValue(section, RegValue::MakeString(QStringLiteral("SiteID"), package.SiteID));
        doc.SetValue(section, RegValue::MakeDWord(QStringLiteral("ServerIndex"), static_cast<quint32>(package.ServerIndex)));
    });
    DeletePackage(file);
    return package;
}

}  // namespace faldmark
