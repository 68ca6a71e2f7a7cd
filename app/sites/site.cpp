/*
 * Opens a site folder as a TSite and works out the program-wide time offset. The constructor finds
 * site.ini and the templates, ensures the working folders exist, loads the lookup tables, writes
 * the offset into the shared evaluation state, reads [Airspaces] and [DataSources] and then builds
 * the log manager; the destructor clears the state it set. The other methods answer the expression
 * engine's questions about series and tables, and open site files in outside programs.
 */
#include "sites/site.h"

#include <QDir>
#include <QFileInfo>
#include <cstdlib>

#include "expr/evalstate.h"
#include "logmgr/logoptions.h"
#include "platform/error.h"
#include "platform/files.h"
#include "platform/helpers.h"
#include "platform/inireg.h"
#include "platform/screen.h"
#include "sites/sitekeys.h"

namespace faldmark {
namespace {

// A working folder of the site whatever the case of its name on disk,
// created when missing.
QString WorkingFolder(const QString& folder, const QString& name) {
    // The name is looked up on disk ignoring case before the folder is created, so that an
    // existing folder spelled in another case is used.
    const QString dir = WithSlash(FindFileIgnoringCase(folder, name));
    EnsureFolder(dir);
    return dir;
}

}  // namespace

TDateTime SiteTimeOffset(bool useLogTime, int gmtOffsetHours) {
    // With log time there is no shift at all, and GMTOffset is not checked.
    if (useLogTime) return 0;
    // The bound is checked on the magnitude and the sign put back afterwards. The offset is a
    // fraction of a day: -5 gives 5/24 = 0.2083, returned as -0.2083; both 24 and -24 throw.
    const int hours = std::abs(gmtOffsetHours);
    if (hours >= 24)
        throw ConvertError(QStringLiteral("GMTOffset %1 is not a valid time offset: it must lie between -23 and 23 hours")
                               .arg(gmtOffsetHours));
    const TDateTime offset = hours / 24.0;
    return gmtOffsetHours < 0 ? -offset : offset;
}

TSite::TSite(const QString& folder, TEvalState& state, TIniFile* sharedTemplates, const RegistryFile& registry)
    : Folder(WithSlash(ToSlashes(folder))), state_(state), registry_(registry) {
    const QString siteIni = FindFileIgnoringCase(Folder, QStringLiteral("site.ini"));
    // This test comes before the existence test, so a folder named site.ini gets its own message.
    if (QFileInfo(siteIni).isDir()) throw Error(QStringLiteral("Cannot read %1: it is a folder, not a file").arg(siteIni));
    if (!FileExists(siteIni)) throw Error(QStringLiteral("No site.ini file found"));

    SiteIni = std::make_unique<TIniFile>(siteIni, WriteRule::SiteFile());
    const QString ownTemplates = FindFileIgnoringCase(Folder, QStringLiteral("qkt.dat"));
    // An own qkt.dat is owned and freed with the site; otherwise templates_ only borrows the
    // shared file, which may be null.
    if (FileExists(ownTemplates)) {
        ownTemplates_ = std::make_unique<TIniFile>(ownTemplates, WriteRule::SiteFile());
        templates_ = ownTemplates_.get();
    } else {
        templates_ = sharedTemplates;
    }
    UserIni = std::make_unique<TIniFile>(FindFileIgnoringCase(Folder, QStringLiteral("qkuser.ini")), WriteRule::SiteFile());

    ModelDir = WorkingFolder(Folder, QStringLiteral("mdldata"));
    CsvDir = WorkingFolder(Folder, QStringLiteral("csvdata"));
    BatchDir = WorkingFolder(Folder, QStringLiteral("batches"));
    ProcID = SiteIni->ReadString(kSiteSection, QStringLiteral("ProcID"), QString());
    TableDir = WorkingFolder(Folder, QStringLiteral("qkcdata"));
    // Runs after qkcdata has been made; a broken .qkc file throws out of the constructor.
    tables_.LoadFolder(TableDir);

    TIniReg settings(QStringLiteral("Settings"), registry_, TIniReg::kReadOnly);
    // Settings are opened read-only; a GMTOffset of 24 hours or more throws here.
    state_.TimeOffset = SiteTimeOffset(settings.ReadBool(QStringLiteral("UseLogTime"), false),
                                       settings.ReadInteger(QStringLiteral("GMTOffset"), 0));

    const QString airspaces = QStringLiteral("Airspaces");
    for (const QString& key : SiteIni->ReadSection(airspaces))
        AirspaceDefinitions.push_back({key, SiteIni->ReadString(airspaces, key, QString())});
    state_.RowTimes.clear();

    // A key without a value gives an empty line, which the log manager
    // reports as an ini file error.
    const QString dataSources = QStringLiteral("DataSources");
    QStringList lines;
    for (const QString& key : SiteIni->ReadSection(dataSources))
        lines << SiteIni->ReadString(dataSources, key, QString());
    // The value of every [DataSources] key, in key order, becomes one definition line of the log
    // manager.
    LogMgr = std::make_unique<TMyLogMgr>(Folder, ProcID, lines, false);

    BatchType = SiteIni->ReadString(kSiteSection, QStringLiteral("BatchType"), QStringLiteral("Batch"));
}

TSite::~TSite() {
    // The current airspace is cleared before the airspaces are freed, so the shared state never
    // points at one that has been destroyed.
    state_.CurrentAirspace = nullptr;
    Airspaces.clear();
    state_.RowTimes.clear();
}

QString TSite::Caption() const { return Capitalise(QDir(Folder).dirName()); }

WriteRule TSite::WriteRuleFor(const QString& path) const {
    // Both sides are made absolute and cleaned, so "x/../siteA/f" compares equal to "siteA/f". The
    // added "/" keeps a sibling such as /d/siteA2/f out of folder /d/siteA: it fails the prefix
    // "/d/siteA/" and is written as a user file.
    const QString folder = QDir::cleanPath(QDir(Folder).absolutePath());
    const QString file = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    return file.startsWith(folder + u'/') ? WriteRule::SiteFile() : WriteRule::UserFile();
}

std::unique_ptr<TMyLogMgr> TSite::SingleSourceLogMgr(const QString& line) const {
    return std::make_unique<TMyLogMgr>(Folder, ProcID, QStringList{line}, false);
}

bool TSite::EditSiteIni() const {
    const QString siteIni = FindFileIgnoringCase(Folder, QStringLiteral("site.ini"));
    if (!FileExists(siteIni)) return false;
    return Screen().OpenInEditor(siteIni);
}

bool TSite::RunWendal() const {
    TIniReg settings(QStringLiteral("Settings"), registry_, TIniReg::kReadOnly);
    const QString program = ToSlashes(settings.ReadString(QStringLiteral("WendalExe"),
                                                          QStringLiteral("\\Program Files\\Vostrel\\Wendal\\WendalXP.exe")));
    const QString siteFile = FindFileIgnoringCase(Folder, ProcID + QStringLiteral(".ste"));
    if (!FileExists(program) || !FileExists(siteFile)) return false;
    // An argument list: a blank in the path needs no quotes.
    QStringList arguments;
    // Tests the bit with value 2 of Diag.
    if (settings.ReadInteger(QStringLiteral("Diag"), 0) & 2) arguments << QStringLiteral("-X");
    arguments << siteFile;
    return Screen().StartProgram(program, arguments);
}

std::optional<std::string> TSite::SeriesTypeCode(std::string_view name) const {
    // An index below zero means the log manager has no series of that name.
    const int i = LogMgr->IndexOfName(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
    if (i < 0) return std::nullopt;
    return LogMgr->TypeCode(i).toStdString();
}

const TExprTable* TSite::FindTable(std::string_view name) const {
    return tables_.Find(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
}

}  // namespace faldmark
