// rillog cleanup [--check] FOLDER SITEFILE: deletes the folder's damaged log
// files and those that lie wholly within a later one that logs every channel
// they log, and says which.  With
// --check every file is decoded first, so that damage inside the data shows.
// Both log extensions (.qkd and .log) are looked at.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "commands.h"
#include "rillog.h"
#include "util/files.h"

namespace {

std::vector<std::string> LogFiles(const std::string& folder) {
    std::vector<std::string> names = rillog::FindFiles(folder, "*.qkd");
    std::vector<std::string> logs = rillog::FindFiles(folder, "*.log");
    names.insert(names.end(), logs.begin(), logs.end());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

int CmdCleanup(int argc, char** argv) {
    bool check = false;
    std::vector<std::string> args;
    for (int i = 0; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--check")
            check = true;
        else
            args.push_back(a);
    }
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: rillog cleanup [--check] FOLDER SITEFILE\n");
        return 2;
    }
    const std::string folder = rillog::WithSlash(args[0]);
    std::vector<std::string> before = LogFiles(folder);

    _Rillog1_AddAllLogs(0);
    RillogHandle h = _Rillog1_NewSource(nullptr, folder.c_str(), "*.qkd", args[1].c_str(), "STE");
    if (!h) {
        std::fprintf(stderr, "rillog cleanup: %s: no log source: %s\n", folder.c_str(), _Rillog1_LastError());
        return 1;
    }
    int32_t deleted = _Rillog1_Cleanup(h, check ? 1 : 0);
    _Rillog1_Close(h);

    std::vector<std::string> after = LogFiles(folder);
    for (const std::string& name : before)
        if (!std::binary_search(after.begin(), after.end(), name)) std::printf("deleted %s\n", name.c_str());
    std::printf("%d log file%s deleted, %zu left\n", deleted, deleted == 1 ? "" : "s", after.size());
    return 0;
}
