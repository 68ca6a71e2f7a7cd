// rillog open SITE: a whole site as one tree, from the data-source lines of
// its site.ini, listed like "rillog series".  SITE is a folder (it holds a
// "/" or "\") or the name of a folder under the main log folder.
#include <cstdio>
#include <string>

#include "commands.h"

int CmdOpen(int argc, char** argv) {
    if (argc != 1) {
        std::fputs("rillog: open needs one SITE, a site name or a site folder\n", stderr);
        return 2;
    }
    const std::string site = argv[0];
    RillogHandle h = _Rillog1_NewQKSource(site.c_str());
    if (!h) {
        std::fprintf(stderr, "rillog: %s: site not opened: %s\n", site.c_str(), _Rillog1_LastError());
        return 1;
    }
    int rc = CmdSeries(h);
    _Rillog1_Close(h);
    return rc;
}
