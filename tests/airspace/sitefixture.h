// A small site for airspace tests: site.ini with its airspaces and report
// columns, CSV data of quarter-hour rows whose values the test chooses, and
// the open site with its airspaces.  Messages go to a recording screen and
// handled errors to an error log in the folder.
#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "airspace/airspace.h"
#include "expr/evalstate.h"
#include "platform/errorlog.h"
#include "platform/formats.h"
#include "platform/inifile.h"
#include "platform/registryfile.h"
#include "qtprint.h"
#include "recordingscreen.h"
#include "sites/site.h"
#include "tempdir.h"
#include "testfiles.h"
#include "util/datetime.h"

namespace faldmark::test {

inline TDateTime Day(int y, int m, int d) {
    TDateTime t = 0;
    rillog::EncodeDate(y, m, d, t);
    return t;
}

class SiteFixture {
public:
    SiteFixture() : registry(Q(dir.file("registry.reg"))), log(Q(dir.file("QKErrLog.txt"))) {
        InitFormats(QLocale::c());
        SwitchToISO();
        SetErrorLog(&log);
    }
    ~SiteFixture() {
        site.reset();
        SetErrorLog(nullptr);
    }

    // site.ini: [Site] with the given lines, a CSV source in csv/, the
    // airspaces, then whatever more the test gives.
    void WriteSiteIni(const std::string& siteLines, const std::vector<std::string>& airspaces,
                      const std::string& more = "") {
        std::string ini = "[Site]\nProcID=1\n" + siteLines + "[DataSources]\nDS1=csv,*.csv,,csv\n[Airspaces]\n";
        for (size_t i = 0; i < airspaces.size(); ++i) ini += "A" + std::to_string(i + 1) + "=" + airspaces[i] + "\n";
        dir.Write("farm/site.ini", ini + more);
    }

    // One CSV file of rows every 15 minutes from `first` for `rows` rows:
    // value(series index, row) gives each field (empty for no value).
    void WriteCsv(const std::vector<std::string>& series, TDateTime first, int rows,
                  const std::function<std::string(size_t, int)>& value, const std::string& name = "data.csv") {
        std::string text = "Date,Time";
        for (const auto& s : series) text += "," + s;
        text += "\n";
        for (int r = 0; r < rows; ++r) {
            text += rillog::FormatIsoDate(first + r / 96.0) + "," + rillog::FormatIsoDateTime(first + r / 96.0, false).substr(11);
            for (size_t s = 0; s < series.size(); ++s) text += "," + value(s, r);
            text += "\n";
        }
        dir.Write("farm/csv/" + name, text);
    }

    TSite& Open(TIniFile* sharedTemplates = nullptr) {
        site = std::make_unique<TSite>(Q(dir.path() + "farm"), state, sharedTemplates, registry);
        site->CreateAirspaces();
        return *site;
    }
    TAirspace& Airspace(size_t i = 0) { return *site->Airspaces.at(i); }
    std::string Folder() const { return dir.path() + "farm/"; }
    bool Logged(const QString& text) const {
        for (const QString& line : log.Lines())
            if (line.contains(text)) return true;
        return false;
    }

    TempDir dir;
    RegistryFile registry;
    RecordingScreen screen;
    TErrorLog log;
    TEvalState state;
    std::unique_ptr<TSite> site;
};

}  // namespace faldmark::test
