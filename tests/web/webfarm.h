// The farm the web tests serve: the generated demo farm (Demo1, 90 days to
// 2025-04-01) registered in a settings file of the test's own, beside a
// site whose folder holds only its site.ini (no data yet), one whose folder
// is gone, and one whose name holds markup and a percent sign.  Demo1 has
// been read once by faldmark-cli, as a farm in use has.
#pragma once

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "clirun.h"
#include "tempdir.h"

inline constexpr const char* kMarkupSite = "Barn <i>%2F&x";

class WebFarm {
public:
    WebFarm() {
        farm_ = dir_.path() + "farm/";
        std::filesystem::create_directories(farm_);
        std::filesystem::create_directories(dir_.path() + "home");
        Run(std::string(FARMGEN_CLI) + " demo '" + Demo() + "' --end 2025-04-01 > /dev/null");
        AddSite(Demo());
        // A farm in use has been read before: the data library's cache of
        // its log files' spans is there, and a reader of an unchanged farm
        // leaves it alone.
        Cli("overview Demo1 --period 1");
        for (const std::string& name : {std::string("Empty"), std::string("Gone"), std::string(kMarkupSite)}) {
            std::filesystem::create_directories(farm_ + name);
            std::filesystem::copy_file(Demo() + "/site.ini", farm_ + name + "/site.ini");
            AddSite(farm_ + name);
        }
        std::filesystem::remove_all(farm_ + "Gone");
    }

    const TempDir& dir() const { return dir_; }
    std::string Registry() const { return dir_.file("registry.reg"); }
    std::string Home() const { return dir_.path() + "home"; }
    std::string Demo() const { return farm_ + "Demo1"; }
    std::string Folder(const std::string& name) const { return farm_ + name; }

    // faldmark-cli with this farm's settings; throws when it fails.
    std::string Cli(const std::string& args) const {
        CliRun r = ::Cli(dir_, args);
        if (r.status != 0) throw std::runtime_error("faldmark-cli " + args + ": " + r.err);
        return r.out;
    }
    CliRun CliResult(const std::string& args) const { return ::Cli(dir_, args); }

    void AddSite(const std::string& folder) const { Cli("sites add '" + folder + "'"); }

    // Every file under the farm and the settings file with its size and time:
    // what a read-only server leaves as it found it.  (Folders are left out:
    // opening a site makes its missing working folders, empty, as the
    // window and the command line do.)
    std::map<std::string, std::string> Snapshot() const {
        std::map<std::string, std::string> files;
        for (const auto& e : std::filesystem::recursive_directory_iterator(farm_)) {
            if (e.is_directory()) continue;
            std::string stamp = std::to_string(e.file_size());
            stamp += "@" + std::to_string(e.last_write_time().time_since_epoch().count());
            files[e.path().string()] = stamp;
        }
        std::ifstream reg(Registry());
        std::stringstream ss;
        ss << reg.rdbuf();
        files["registry"] = ss.str();
        return files;
    }

    static void Run(const std::string& cmd) {
        if (std::system(cmd.c_str()) != 0) throw std::runtime_error("failed: " + cmd);
    }

private:
    TempDir dir_;
    std::string farm_;
};

// The files whose stamps differ between two snapshots, or that only one has.
inline std::vector<std::string> Differences(const std::map<std::string, std::string>& a,
                                            const std::map<std::string, std::string>& b) {
    std::vector<std::string> changed;
    for (const auto& [file, stamp] : a)
        if (!b.count(file) || b.at(file) != stamp) changed.push_back(file);
    for (const auto& [file, stamp] : b)
        if (!a.count(file)) changed.push_back(file + " (gone)");
    return changed;
}

// Lines of CSV: fields split at commas only ("2025-03-19 00:15" is one
// field), a field in double quotes taken whole.
inline std::vector<std::vector<std::string>> CsvRows(const std::string& text) {
    std::vector<std::vector<std::string>> rows;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::vector<std::string> fields(1);
        bool quoted = false;
        for (size_t i = 0; i < line.size(); ++i) {
            const char c = line[i];
            if (c == '"' && quoted && i + 1 < line.size() && line[i + 1] == '"') {
                fields.back() += '"';
                ++i;
            } else if (c == '"') {
                quoted = !quoted;
            } else if (c == ',' && !quoted) {
                fields.emplace_back();
            } else {
                fields.back() += c;
            }
        }
        rows.push_back(fields);
    }
    return rows;
}
