// TSite: the one open site.  It opens the site folder's INI files, makes
// sure the working folders exist, loads the lookup tables, sets the
// program-wide time offset and builds the log manager over the site's data
// sources.  Airspaces are made from AirspaceDefinitions in a second step
// (CreateAirspaces, which the airspace library supplies).
//
// The site's tab in the main window belongs to the window, not to this class.
#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "expr/exprsite.h"
#include "logmgr/logmgr.h"
#include "sites/data.h"
#include "platform/inifile.h"
#include "platform/registryfile.h"
#include "sites/qkctable.h"

namespace faldmark {

class TAirspace;
class TEvalState;

// One key of site.ini [Airspaces]: the key and its definition text, such as
// "House 1 (H1)".
struct TAirspaceDefinition {
    QString Key;
    QString Definition;
};

// An airspace owned by the site.  The deleter comes from CreateAirspaces, so
// that the site's library does not depend on the airspace library.
using TAirspaceOwner = std::unique_ptr<TAirspace, void (*)(TAirspace*)>;

class TSite : public TExprSite {
public:
    // Opens the site in folder.  sharedTemplates is the main logging
    // directory's qkt.dat (null when there is none); it is used when the
    // site has no qkt.dat of its own and is never freed here.  The time
    // offset goes into state.TimeOffset; state.RowTimes is emptied.
    // Throws Error "No site.ini file found" without site.ini, Error when a
    // working folder cannot be made, ConvertError for a broken .qkc file or
    // a GMTOffset of 24 hours or more.  Data-source errors are reported by
    // the log manager and do not stop the opening.
    TSite(const QString& folder, TEvalState& state, TIniFile* sharedTemplates,
          const RegistryFile& registry = RegistryFile());
    // Frees the airspaces first, then puts the program-wide state back: no
    // current airspace, no row times.
    ~TSite() override;
    TSite(const TSite&) = delete;
    TSite& operator=(const TSite&) = delete;

    // One TAirspace per key of [Airspaces], in file order, each with its
    // report columns; the status shows "Creating Airspaces ..." meanwhile.
    // Defined in the airspace library (airspace/siteairspaces.cpp).
    void CreateAirspaces();

    // A new log manager over the site folder with the one definition line
    // (used for model data); the caller owns it.
    std::unique_ptr<TMyLogMgr> SingleSourceLogMgr(const QString& line) const;
    // Opens site.ini in the desktop's editor; false when there is none.
    bool EditSiteIni() const;
    // Starts the LAN interface program (setting "WendalExe") on the site
    // file, with "-X" first when bit 2 of the setting "Diag" is set; false
    // when the program or the site file is missing.
    bool RunWendal() const;

    // The site folder's name as captions show it.
    QString Caption() const;
    // How the file at path is written: inside the site folder as a site
    // file (one file per name whatever its case), elsewhere as a file the
    // user named.
    WriteRule WriteRuleFor(const QString& path) const;
    // The site's own qkt.dat, else the shared templates; null when neither.
    TIniFile* Templates() const { return templates_; }
    bool OwnsTemplates() const { return ownTemplates_ != nullptr; }
    // The first table of that name (ignoring case), or null.
    const TQKCSeries* FindQKCTable(const QString& name) const { return tables_.Find(name); }
    const TQKCTables& Tables() const { return tables_; }
    TEvalState& State() const { return state_; }

    // TExprSite
    std::optional<std::string> SeriesTypeCode(std::string_view name) const override;
    const TExprTable* FindTable(std::string_view name) const override;

    // The site folder and its working folders, each ending in "/".
    QString Folder;
    QString ModelDir, CsvDir, BatchDir, TableDir;
    std::unique_ptr<TIniFile> SiteIni;
    std::unique_ptr<TIniFile> UserIni;
    // [Site] ProcID; "" when absent.
    QString ProcID;
    // [Site] BatchType: the word captions use for a batch; "Batch" when absent.
    QString BatchType;
    // The keys of [Airspaces] in file order.
    std::vector<TAirspaceDefinition> AirspaceDefinitions;
    std::unique_ptr<TMyLogMgr> LogMgr;
    // Made by CreateAirspaces; they use the INI files and the log manager,
    // so they go first when the site closes.
    std::vector<TAirspaceOwner> Airspaces;
    // Rows that grid loads copy when they cover the load: every airspace's
    // series over all the airspaces' report ranges, loaded at once by the
    // first report that needs them (ReportRows in the airspace library) and
    // kept while the site is open, so that the overview and each house's
    // report read the log files once.
    std::unique_ptr<TGridRows> SharedRows;

private:
    TEvalState& state_;
    RegistryFile registry_;
    std::unique_ptr<TIniFile> ownTemplates_;
    TIniFile* templates_ = nullptr;
    TQKCTables tables_;
};

// The time offset of displayed to logged time: 0 with useLogTime, else
// gmtOffsetHours hours.  Throws ConvertError when |gmtOffsetHours| >= 24.
TDateTime SiteTimeOffset(bool useLogTime, int gmtOffsetHours);

}  // namespace faldmark
