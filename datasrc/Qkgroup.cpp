/*
 * Turns a site name or path into a group of data sources. The site folder is resolved, with bare
 * names taken against the main log folder from the settings file. The site.ini data-source lines
 * are split and checked, and each line opens one source under a new root TVDs, which joins the
 * parent only once the group has sources. The main log folder, site list and site sub-folders are
 * also read from the settings file and disk here.
 */
#include "Qkgroup.h"

#include <memory>

#include "Tvds.h"
#include "util/commatext.h"
#include "util/files.h"
#include "util/regreader.h"

namespace rillog {

namespace {

// The main log folder, shared by the whole process; "/" until the settings
// have been read.
std::string& MainLogDirStorage() {
    // A function-local static, created on first use; LoadQKSets overwrites it.
    static std::string dir = "/";
    return dir;
}

// Joined with a backslash, as keys in the settings file are written.
std::string RegKey(const char* sub) { return std::string(kQKRegKey) + "\\" + sub; }

bool HasDriveLetter(const std::string& folder) {
    // An ASCII letter followed by a colon: "c:" counts, "1:" does not.
    return folder.size() >= 2 && folder[1] == ':' &&
           ((folder[0] >= 'A' && folder[0] <= 'Z') || (folder[0] >= 'a' && folder[0] <= 'z'));
}

}  // namespace

std::string QKSiteFolder(const std::string& path) {
    // Any separator marks a path, so "a/b" is not looked up under the main log folder.
    if (path.find('\\') != std::string::npos || path.find('/') != std::string::npos) return WithSlash(path);
    // The settings are reread on every bare name, so a changed main folder takes effect at once.
    TVDs::LoadQKSets();
    return WithSlash(FindFileIgnoringCase(TVDs::QKMainLogDir(), path));
}

std::vector<std::string> QKDataSourceLines(const IniReader& siteIni) {
    std::vector<std::string> lines;
    for (const auto& [key, value] : siteIni.ReadSectionValues("DataSources")) lines.push_back(key + "=" + value);
    if (lines.empty()) {
        std::string procId = siteIni.ReadString("Site", "ProcID", "");
        // For example, ProcID "bench" gives "DS1=,*.qkd,bench.ste,ste": the site folder,
        // compressed logs, and the site file named after the ProcID.
        if (!procId.empty()) lines.push_back("DS1=,*.qkd," + procId + ".ste,ste");
    }
    return lines;
}

std::string QKSourceFolder(const std::string& siteFolder, const std::string& field) {
    std::string folder = ToSlashes(field);
    if (folder.empty()) return WithSlash(siteFolder);
    // For example, site "/data/a/" and field "logs\old" give "/data/a/logs/old/".
    if (folder.front() == '/' || HasDriveLetter(folder)) return WithSlash(folder);
    return WithSlash(WithSlash(siteFolder) + folder);
}

// ---------------------------------------------------------------- TVDs

TVDs* TVDs::NewQKSource(TVDs* parent, const std::string& path, int16_t group, std::string* failure) {
    // Sets both the thread's last failure and the caller's string, so either kind of caller can
    // report the reason.
    auto fail = [failure](std::string why) -> TVDs* {
        SetLastFailure(why);
        if (failure) *failure = std::move(why);
        return nullptr;
    };
    const std::string folder = QKSiteFolder(path);
    IniReader ini;
    // haveIni only shapes the failure message; a missing site.ini just yields no lines apart from
    // the default.
    bool haveIni = ini.Load(FindFileIgnoringCase(folder, "site.ini"));
    const std::vector<std::string> lines = QKDataSourceLines(ini);

    // Every line is checked before any source opens: a bad line fails the
    // whole site, and nothing of it may stay behind in a parent's registry.
    std::vector<std::vector<std::string>> lineFields;
    for (const std::string& line : lines) {
        // A line without '=' has find return npos, and npos + 1 wraps to 0, so the whole line is
        // split.
        std::vector<std::string> fields = SplitCommaText(std::string_view(line).substr(line.find('=') + 1));
        if (fields.size() != 4)
            return fail("Bad DS spec: " + folder + " - " + line + " (" + std::to_string(fields.size()) +
                        " fields, not the four folder,mask,sitefile,type)");
        lineFields.push_back(std::move(fields));
    }

    // Held by unique_ptr until success, so a failing group, children included, is destroyed rather
    // than left attached to the parent.
    auto root = std::make_unique<TVDs>(parent);
    // A line whose source cannot be opened is passed over.
    std::string firstFailure;  // of the first line that gave no source
    for (size_t i = 0; i < lineFields.size(); ++i) {
        const auto& f = lineFields[i];
        if (!NewSource(root.get(), QKSourceFolder(folder, f[0]), f[1], f[2], f[3], group) && firstFailure.empty())
            firstFailure = lines[i] + ": " + LastFailure();
    }
    if (root->NumSources() == 1) {
        // The message names the likeliest cause: no site.ini, no lines at all, or the first line's
        // own failure.
        std::string why = "No series in DS: " + folder;
        if (!haveIni) why += " (no site.ini)";
        else if (lines.empty()) why += " (no data-source lines and no ProcID)";
        else why += " (" + firstFailure + ")";
        return fail(why);
    }
    SetLastFailure(std::string());
    TVDs* groupRoot = root.release();
    // Ownership passes to the parent when there is one; otherwise the caller owns the returned
    // root.
    if (parent) parent->AddSource(groupRoot);
    groupRoot->RegisterSeries();
    return groupRoot;
}

void TVDs::LoadQKSets() {
    std::string& dir = MainLogDirStorage();
    // Reset to the default first, so a value removed from the settings falls back.
    dir = ExpandHome(kQKDefaultLogDir);
    RegReader reg;
    reg.Load(RegistryFilePath());
    std::string value;
    if (reg.ReadString(RegKey(kQKSettingsKey), kQKMainLogDirValue, value) && !value.empty())
        dir = ExpandHome(ToSlashes(value));
}

std::vector<std::string> TVDs::QKRegSites() {
    RegReader reg;
    reg.Load(RegistryFilePath());
    return reg.SubKeyNames(RegKey(kQKSitesKey));
}

std::vector<std::string> TVDs::QKSiteDirs(bool onlyWithIni) {
    const std::string dir = WithSlash(QKMainLogDir());
    std::vector<std::string> names;
    for (std::string& name : FindFiles(dir, "*")) {
        // Names starting with a dot, and plain files, are not site folders.
        if (name.front() == '.' || !DirectoryExists(dir + name)) continue;
        if (onlyWithIni && !FileExists(FindFileIgnoringCase(dir + name, "site.ini"))) continue;
        names.push_back(std::move(name));
    }
    return names;
}

const std::string& TVDs::QKMainLogDir() { return MainLogDirStorage(); }

}  // namespace rillog
