/*
 * Turns the server command's options into TServerTreeParams, with argv[0] as the tree's folder,
 * then writes the tree and prints its summary. Option errors return usage's code, and a failed
 * write returns 1.
 */
#include "servercommand.h"

#include <cstdio>

#include "servertree.h"
#include "util/textutil.h"

namespace rillog::farmgen {

int ServerCommand(int argc, char** argv, const std::function<int(const std::string&)>& usage) {
    TServerTreeParams params;
    params.folder = argv[0];
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Moves i past the option's value so the loop does not read it as an option; a missing
        // value gives an empty string.
        auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : std::string(); };
        long long n;
        if (a == "--farm") {
            params.farmFolder = next();
        } else if (a == "--days") {
            if (!ParseInt(next(), n) || n < 0 || n > 366) return usage("--days needs 0 to 366");
            params.daysPast = static_cast<int>(n);
        } else if (a == "--seed") {
            if (!ParseInt(next(), n) || n < 0) return usage("--seed needs a number");
            params.seed = static_cast<uint64_t>(n);
        } else if (a == "--host") {
            params.host = next();
            // The host goes into a comma-separated line of the server index, so commas, spaces,
            // quotes and slashes would break that line.
            if (params.host.empty() || params.host.find_first_of(", \"/") != std::string::npos)
                return usage("--host needs a host name with an optional :port");
        } else if (a == "--replace") {
            params.replace = true;
        } else {
            return usage("unknown option " + a);
        }
    }
    // Checked after the loop, so --farm may come anywhere, and an empty --farm value fails here.
    if (params.farmFolder.empty()) return usage("the server command needs --farm SITEFOLDER");
    TServerTreeSummary summary;
    std::string error;
    // The tree writer reports its own problems in error, which is printed without the usage text.
    if (!WriteServerTree(params, summary, error)) {
        std::fprintf(stderr, "farmgen: %s\n", error.c_str());
        return 1;
    }
    std::printf("%s on http://%s/: %d log files of the local farm (newest %s) and %d newer (newest %s), "
                "%d files in the data folder, in %s\n",
                summary.site.c_str(), params.host.c_str(), summary.localLogs, summary.lastLocalLog.c_str(),
                summary.newLogs, summary.lastLog.c_str(), summary.dataFiles, params.folder.c_str());
    return 0;
}

}  // namespace rillog::farmgen
