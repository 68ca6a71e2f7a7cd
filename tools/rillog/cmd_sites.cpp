// rillog sites: the main log folder, the registered sites and the site
// folders, as the library sees them in the settings file.
//
//   registry,/home/anna/.config/faldmark/registry.reg
//   mainlogdir,/home/anna/qklogging
//   site,Demo1                 one line per registered site
//   folder,Demo1,site.ini      one line per sub-folder; the last field is
//   folder,old,                empty when the folder has no site.ini
//
// Site sets have no C export, so this command uses the library's classes
// directly (linked statically) rather than librillog.so.
#include <cstdio>
#include <string>
#include <vector>

#include "Tvds.h"
#include "commands.h"
#include "util/commatext.h"
#include "util/regreader.h"

using namespace rillog;

int CmdSites(int argc, char**) {
    if (argc != 0) {
        std::fputs("rillog: sites takes no arguments\n", stderr);
        return 2;
    }
    TVDs::LoadQKSets();
    std::printf("registry,%s\n", QuoteIfNeeded(RegistryFilePath()).c_str());
    std::printf("mainlogdir,%s\n", QuoteIfNeeded(TVDs::QKMainLogDir()).c_str());
    for (const std::string& name : TVDs::QKRegSites()) std::printf("site,%s\n", QuoteIfNeeded(name).c_str());
    std::vector<std::string> withIni = TVDs::QKSiteDirs(true);
    for (const std::string& name : TVDs::QKSiteDirs(false)) {
        bool hasIni = false;
        for (const std::string& w : withIni) hasIni = hasIni || w == name;
        std::printf("folder,%s,%s\n", QuoteIfNeeded(name).c_str(), hasIni ? "site.ini" : "");
    }
    return 0;
}
