// rillog site FILE.ste --text|--xml|--csv: the listings of a controller site
// file (units with their airspaces, sensors, outputs, airspace messages).
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "commands.h"
#include "sitefile.h"
#include "util/files.h"

// Arguments may come in any order. At most one format flag and one file name are accepted, and
// anything else gives exit status 2. A lone "-" counts as a file name, because only arguments
// longer than one character that start with '-' are refused.
int CmdSite(int argc, char** argv) {
    std::string file, format;
    for (int i = 0; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--text" || a == "--xml" || a == "--csv") {
            if (!format.empty()) {
                std::fprintf(stderr, "rillog site: give one of --text, --xml, --csv\n");
                return 2;
            }
            format = a;
        } else if (file.empty() && !(a.size() > 1 && a[0] == '-')) {
            file = a;
        } else {
            std::fprintf(stderr, "rillog site: unexpected argument %s\nusage: rillog site FILE.ste --text|--xml|--csv\n",
                         a.c_str());
            return 2;
        }
    }
    if (file.empty()) {
        std::fprintf(stderr, "usage: rillog site FILE.ste --text|--xml|--csv\n");
        return 2;
    }
    // With no flag given, the text listing is the default.
    if (format.empty()) format = "--text";

    FILE* f = rillog::OpenRegularFileStream(file);
    if (!f) {
        // errno is saved before PathExists runs, so that a later call cannot change it. If the
        // path exists but could not be opened as a regular file, the message says that instead of
        // giving the errno text.
        const int error = errno;
        std::fprintf(stderr, "rillog site: %s: %s\n", file.c_str(),
                     rillog::PathExists(file) ? "not a regular file" : std::strerror(error));
        return 1;
    }
    rillog::Wendal1::TSite site;
    // Read returns false for a short or damaged file. Whatever was read is still printed in the
    // chosen format, and only then does the command report the problem and return 1.
    bool complete = site.Read(f);
    std::fclose(f);
    if (format == "--xml")
        site.PrintXml(stdout);
    else if (format == "--csv")
        site.PrintCsv(stdout);
    else
        site.PrintText(stdout);
    if (!complete) {
        std::fprintf(stderr, "rillog site: %s is short or damaged; listed what could be read\n", file.c_str());
        return 1;
    }
    return 0;
}
