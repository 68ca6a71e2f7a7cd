// rillog: lists, spans and expands data sources through librillog's exports.
//
//   rillog series SOURCE...
//   rillog span SOURCE...
//   rillog expand --start yyyy-mm-ddThh:mm --interval S --rows N [--only NAME,...] SOURCE...
//   rillog sites
//   rillog open SITE
//   rillog fit DEGREE < points
//   rillog site FILE.ste --text|--xml|--csv
//   rillog cleanup [--check] FOLDER SITEFILE
//
// A SOURCE is comma text "folder,mask,sitefile,type"; the first one is the
// root of the tree, the others are attached to it.
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "commands.h"
#include "rillog.h"
#include "util/commatext.h"
#include "util/datetime.h"
#include "util/textutil.h"

using namespace rillog;

namespace {

// Laid out as GNU programs lay out their help: help2man makes the manual
// page of exactly this text.
const char kUsage[] =
    "Usage: rillog series SOURCE...\n"
    "  or:  rillog span SOURCE...\n"
    "  or:  rillog expand --start yyyy-mm-ddThh:mm --interval SECONDS --rows N [--only NAME,...] SOURCE...\n"
    "  or:  rillog sites\n"
    "  or:  rillog open SITE\n"
    "  or:  rillog fit DEGREE [--max-err E] [--max-iters N] < POINTS\n"
    "  or:  rillog site FILE.ste [--text|--xml|--csv]\n"
    "  or:  rillog cleanup [--check] FOLDER SITEFILE\n"
    "  or:  rillog --help | --version\n"
    "Reads the site files, log files and CSV files of livestock-house climate\n"
    "controllers through the C interface of librillog, the data-source library of\n"
    "Faldmark.  A SOURCE is comma text \"folder,mask,sitefile,type\" (mask *.csv and\n"
    "type CSV when left out; type STE for controller log files); the first SOURCE is\n"
    "the root of the tree, the others are attached to it.\n"
    "\n"
    "Commands:\n"
    "  series SOURCE...\n"
    "                      list the series: index, name, id, kind and address\n"
    "  span SOURCE...\n"
    "                      the first and last logged date-time, the number of log\n"
    "                      files and of sources\n"
    "  expand --start yyyy-mm-ddThh:mm --interval SECONDS --rows N [--only NAME,...] SOURCE...\n"
    "                      the series (those named by --only) on a time grid as CSV,\n"
    "                      empty where no source has a value, \"!\" after the\n"
    "                      controller's fault marker\n"
    "  sites\n"
    "                      the settings file, the main log folder, the registered sites\n"
    "                      and the site folders\n"
    "  open SITE\n"
    "                      the series of a whole site (a registered name or a folder)\n"
    "                      from the data-source lines of its site.ini\n"
    "  fit DEGREE [--max-err E] [--max-iters N]\n"
    "                      the least-squares polynomial through the points \"x y\" read\n"
    "                      one a line from standard input: c0 ... cN and the result\n"
    "  site FILE.ste [--text|--xml|--csv]\n"
    "                      a controller site file: units with their airspaces,\n"
    "                      sensors, outputs and airspace messages\n"
    "  cleanup [--check] FOLDER SITEFILE\n"
    "                      delete the folder's damaged log files and those a later\n"
    "                      download covers whole, and name them; --check decodes\n"
    "                      every file first\n"
    "\n"
    "Options:\n"
    "  --help                print this help and end\n"
    "  --version             print the version of rillog and of the librillog it\n"
    "                        loaded, and end\n";

// Prints the problem, if one is given, and the whole usage text to stderr. It returns 2 so that
// callers can return its result directly as the exit status.
int Usage(const char* problem) {
    if (problem) std::fprintf(stderr, "rillog: %s\n", problem);
    std::fputs(kUsage, stderr);
    return 2;
}

// Opens the tree; null (with a message) when the root cannot be opened.
RillogHandle OpenTree(const std::vector<std::string>& specs) {
    // The first SOURCE that opens becomes the root, and each later one is passed that root so it
    // is attached to it. If a spec fails before any root exists, the function returns null. Once a
    // root exists, a failing spec is reported and skipped.
    RillogHandle root = nullptr;
    for (const std::string& spec : specs) {
        std::vector<std::string> f = SplitCommaText(spec);
        // This check comes before the resize, which would otherwise silently drop the extra
        // fields.
        if (f.size() > 4) {
            std::fprintf(stderr, "rillog: %s: a SOURCE has at most four fields, folder,mask,sitefile,type; this one has %zu\n",
                         spec.c_str(), f.size());
            if (!root) return nullptr;
            continue;
        }
        // Padding fills the missing fields with empty strings. For example, "logs,,site.ste"
        // becomes logs, *.csv, site.ste, CSV after the two defaults below.
        f.resize(4);
        if (f[1].empty()) f[1] = "*.csv";
        if (f[3].empty()) f[3] = "CSV";
        if (f[0].empty()) {
            std::fprintf(stderr, "rillog: %s: no folder given\n", spec.c_str());
            if (!root) return nullptr;
            continue;
        }
        // On the first successful call root is still null, so that source opens as the root of the
        // tree.
        RillogHandle h = _Rillog1_NewSource(root, f[0].c_str(), f[1].c_str(), f[2].c_str(), f[3].c_str());
        if (!h) {
            std::fprintf(stderr, "rillog: %s: not opened: %s\n", spec.c_str(), _Rillog1_LastError());
            if (!root) return nullptr;
            continue;
        }
        if (!root) root = h;
    }
    return root;
}

// A start at or beyond kNoStart, or an end at or below kNoEnd, prints as an empty field instead of
// a date-time.
std::string FormatSpanEnd(double dt, bool isStart) {
    if (isStart ? dt >= kNoStart : dt <= kNoEnd) return "";
    return FormatIsoDateTime(dt);
}

int CmdSpan(RillogHandle h) {
    std::printf("start,%s\n", FormatSpanEnd(_Rillog1_Start(h, -1), true).c_str());
    std::printf("end,%s\n", FormatSpanEnd(_Rillog1_End(h, -1), false).c_str());
    std::printf("files,%d\n", _Rillog1_NumLogs(h));
    std::printf("sources,%d\n", _Rillog1_NumSources(h));
    return 0;
}

int CmdExpand(RillogHandle h, double start, int32_t interval, long long rows, const std::vector<std::string>& only) {
    // Both buffers get at least one element, so that data() points at storage even when the tree
    // has no series.
    const int32_t width = _Rillog1_Width(h);
    std::vector<double> val(width > 0 ? width : 1);
    std::vector<uint8_t> ok(width > 0 ? width : 1, 0);
    std::vector<std::string> header{"DateTime"};
    std::vector<int32_t> shown;
    // A series is kept when no --only list is given or when any listed name matches it under
    // SameText. Series that are left out are marked RILLOG_UNWANTED in ok before the expansion is
    // set up.
    for (int32_t k = 0; k < width; ++k) {
        bool wanted = only.empty();
        for (const std::string& name : only) wanted = wanted || SameText(name, _Rillog1_SeriesName(h, k));
        if (wanted) {
            shown.push_back(k);
            header.push_back(_Rillog1_SeriesName(h, k));
        } else {
            ok[k] = RILLOG_UNWANTED;
        }
    }
    std::string out = JoinCommaText(header);
    out += '\n';
    // The library is given the addresses of val and ok, and each NextRow call fills them for the
    // row it returns. The vectors must therefore keep their size and storage for the whole loop.
    _Rillog1_InitExpansion(h, start, interval, val.data(), ok.data());
    for (long long r = 0; r < rows; ++r) {
        double t = _Rillog1_NextRow(h);
        out += FormatIsoDateTime(t);
        for (int32_t k : shown) {
            out += ',';
            // A cell stays empty unless its state is RILLOG_VALUE or RILLOG_FAULT. A fault value
            // gets a '!' appended, so 21.5 with a fault prints as "21.5!".
            if (ok[k] == RILLOG_VALUE || ok[k] == RILLOG_FAULT) out += FormatGeneral(val[k]);
            if (ok[k] == RILLOG_FAULT) out += '!';
        }
        out += '\n';
        // Once the buffer passes 65536 bytes it is written out and cleared, which keeps memory
        // bounded for large row counts. The write after the loop sends the remainder.
        if (out.size() > (1 << 16)) {
            std::fwrite(out.data(), 1, out.size(), stdout);
            out.clear();
        }
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
}

}  // namespace

// The kind column is the low byte of the LDT, printed as two hex digits. The address is the upper
// 16 bits of the LDI; for example, an LDI of 0x00050012 prints as address 5.
int CmdSeries(RillogHandle h) {
    std::printf("index,name,id,kind,address\n");
    for (int32_t k = 0, n = _Rillog1_Width(h); k < n; ++k) {
        uint32_t ldi = static_cast<uint32_t>(_Rillog1_SeriesLDI(h, k));
        std::printf("%d,%s,%s,0x%02X,%u\n", k, QuoteIfNeeded(_Rillog1_SeriesName(h, k)).c_str(),
                    QuoteIfNeeded(_Rillog1_SeriesID(h, k)).c_str(), _Rillog1_SeriesLDT(h, k) & 0xff, ldi >> 16);
    }
    return 0;
}

int main(int argc, char** argv) {
    if (argc < 2) return Usage(nullptr);
    std::string cmd = argv[1];
    if (cmd == "-h" || cmd == "--help" || cmd == "help") {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (cmd == "--version") {
        std::printf("rillog %s\nlibrillog %s\n", FALDMARK_VERSION, _Rillog1_VersionStr());
        return 0;
    }
    // These commands parse their own arguments, receiving only those after the command name.
    if (cmd == "sites") return CmdSites(argc - 2, argv + 2);
    if (cmd == "open") return CmdOpen(argc - 2, argv + 2);
    if (cmd == "fit") return CmdFit(argc - 2, argv + 2);
    if (cmd == "site") return CmdSite(argc - 2, argv + 2);
    if (cmd == "cleanup") return CmdCleanup(argc - 2, argv + 2);
    // The interval defaults to 900 seconds. A rows value of -1 means --rows was not given, which
    // expand checks below.
    double start = 0;
    bool haveStart = false;
    long long interval = 900, rows = -1;
    std::vector<std::string> only, specs;
    for (int i = 2; i < argc; ++i) {
        std::string a = argv[i];
        // This consumes the following argument by advancing i, so that an option's value is never
        // taken as a SOURCE. It returns null when the option is the last argument.
        auto value = [&](const char* what) -> const char* {
            if (i + 1 >= argc) return nullptr;
            (void)what;
            return argv[++i];
        };
        if (a == "--start") {
            const char* v = value("--start");
            std::string s = v ? v : "";
            // Replacing 'T' with a space turns the yyyy-mm-ddThh:mm form into the yyyy-mm-dd hh:mm
            // text that ParseIsoDateTime is given.
            for (char& c : s)
                if (c == 'T') c = ' ';
            if (!ParseIsoDateTime(s, start)) return Usage("--start needs a date-time yyyy-mm-ddThh:mm");
            haveStart = true;
        } else if (a == "--interval") {
            const char* v = value("--interval");
            // The upper bound is 366 days, or 31622400 seconds, which keeps the later cast to
            // int32_t exact.
            if (!v || !ParseInt(v, interval) || interval <= 0 || interval > 86400 * 366)
                return Usage("--interval needs a positive number of seconds");
        } else if (a == "--rows") {
            const char* v = value("--rows");
            if (!v || !ParseInt(v, rows) || rows < 0) return Usage("--rows needs a count of rows");
        } else if (a == "--only") {
            const char* v = value("--only");
            if (!v) return Usage("--only needs series names");
            only = SplitCommaText(v);
        } else if (a.size() > 1 && a[0] == '-' && a[1] == '-') {
            return Usage(("unknown option " + a).c_str());
        } else {
            specs.push_back(a);
        }
    }
    // The command name is checked only after the loop, so for an unknown command a bad option is
    // reported first.
    if (cmd != "series" && cmd != "span" && cmd != "expand") return Usage(("unknown command " + cmd).c_str());
    if (specs.empty()) return Usage("no SOURCE given");
    // A --rows of 0 is accepted and prints only the header line.
    if (cmd == "expand" && (!haveStart || rows < 0)) return Usage("expand needs --start and --rows");

    RillogHandle h = OpenTree(specs);
    // OpenTree has already printed why the root could not be opened.
    if (!h) return 1;
    int rc = 0;
    // Exceptions from the commands are caught here, so the handle is still closed and the exit
    // status becomes 1.
    try {
        if (cmd == "series")
            rc = CmdSeries(h);
        else if (cmd == "span")
            rc = CmdSpan(h);
        else
            rc = CmdExpand(h, start, static_cast<int32_t>(interval), rows, only);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "rillog: %s\n", e.what());
        rc = 1;
    }
    // This is reached on every path after the tree was opened, including after a caught exception.
    _Rillog1_Close(h);
    return rc;
}
