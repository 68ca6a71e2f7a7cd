// faldmark-cli: the program's core without a window, for scripts and cron.
//
//   faldmark-cli [--yes | --no] [--verbose] COMMAND ARGUMENTS...
//   faldmark-cli --version | --help
//
// Messages go to stderr; questions are answered by --yes or --no, or refused.
#include <QCoreApplication>
#include <cstdio>
#include <exception>
#include <iterator>
#include <memory>

#include "cli/application.h"
#include "cli/commands.h"
#include "logmgr/logmgr.h"
#include "platform/consolescreen.h"
#include "platform/formats.h"
#include "platform/screen.h"
#include "platform/version.h"

namespace faldmark::cli {
namespace {

// Each entry holds the command word, its usage line, its description and the function that runs
// it. The help text lists them in this order, and main runs the first entry whose word matches, so
// a new command added here shows up in both places. The chart entry's function starts
// faldmark-cli-draw in this process's place.
const TCommand kCommands[] = {
    {"series", "SITEFOLDER", "open the site's data sources and list their series: index, name, id, type code",
     &Series},
    {"sites", "[add FOLDER | add-new NAME | remove NAME]",
     "list the registered sites: name, folder, SiteID, site files present, ticked for download; add registers a "
     "site folder (one holding a site.ini), add-new makes the folder NAME with its site.ini in the main logging "
     "directory and registers it, remove forgets a site and keeps its folder", &Sites},
    {"decrypt", "[--password P | --password-file F | --password -] IN OUT",
     "decrypt a protected file (password: the setting FilePassword unless given; --password-file F and "
     "--password - read it from the first line of F or of standard input, out of the process list)", &Decrypt},
    {"import", "FILE", "import a qkinit.dat or qksitedata.dat package into the settings and site folders; "
     "the package is deleted once imported", &Import},
    {"report", "SITE [AIRSPACE] [--batches] [--model FILE.mdl] [--csv] [--save-data OUT.csv] [--print OUT.pdf]",
     "an airspace's report (the first airspace when none is named): the last 1, 7, 14 and 30 days and the current "
     "batch; with --batches the historical batches, with --model the model values of a model file; --save-data "
     "writes the report's CSV file (cells with their units) instead of printing it; --print prints it as the "
     "window does onto a PDF file", &Report},
    {"overview", "SITE --period 1|7|14|30 [--csv]", "every airspace's report values for the period", &Overview},
    {"eval", "SITE AIRSPACE EXPRESSION --from yyyy-mm-dd --days N [--rows]",
     "an expression per day (\"date,value,valid\") or, with --rows, per 15-minute row", &Eval},
    {"batch", "list|define|update|delete|save-model|set-start|toggle-rows SITE AIRSPACE ...",
     "batch files: list; define --from DATE --to DATE; update START; delete START; save-model START [FILE.mdl]; "
     "set-start DATE (the current batch); toggle-rows (batch rows in the report)", &Batch},
    {"export", "SITE --from yyyy-mm-dd --to yyyy-mm-dd [--interval SECONDS] [--series NAME,NAME...] [--site-column] OUT.csv",
     "the site's logged series (all unless --series names some) on a grid of INTERVAL seconds (900 unless given) "
     "from the first day 00:00 to the end of the last; --site-column adds the site folder's name", &Export},
    {"properties", "SITE AIRSPACE [NAME=VALUE...]",
     "list an airspace's properties (the ~NAME numbers its expressions read; 1 when not stored), or set them: every "
     "property is written, and a value that is not a number writes nothing", &Properties},
    {"download", "[--all | --listed | SITE...] [--force-site-files]",
     "bring sites up to date from the servers (the sites ticked for download unless --all, --listed (adl.dat) or "
     "names are given); prints the download log's lines as written; exit 0 only when every site finished",
     &Download},
    {"chart", "SITE AIRSPACE GROUP [--end yyyy-mm-dd] [--days N] [--size WxH] --out FILE.png|FILE.pdf|FILE.svg | --csv",
     "a chart group over the N days (7 unless given, at most 50) before the day END (default: up to the last logged "
     "day, whole), drawn as the window shows it (WxH pixels, 1400x900 unless given) into a PNG, PDF or SVG file, or "
     "its series as CSV: DATE TIME and each series' value per 15-minute row, empty where there is none", &Chart},
};

}  // namespace

const TCommand* Commands() { return kCommands; }
// std::size counts the array at compile time, so the count follows the table without upkeep.
int CommandCount() { return static_cast<int>(std::size(kCommands)); }

// Output goes out as UTF-8 bytes whatever the locale, through stdio's buffer with no flush;
// HandOver flushes every stream before exec, so nothing written before that is lost.
void PrintLine(const QString& line) {
    QByteArray text = line.toUtf8();
    text.append('\n');
    std::fwrite(text.constData(), 1, static_cast<size_t>(text.size()), stdout);
}

// Callers return this value directly, so every wrong use ends with exit status 2, the whole help
// on stderr, and the problem, if one is given, on the line before it.
int Usage(const QString& problem) {
    if (!problem.isEmpty()) std::fprintf(stderr, "faldmark-cli: %s\n", qPrintable(problem));
    PrintHelp(stderr);
    return 2;
}

}  // namespace faldmark::cli

int main(int argc, char** argv) {
    using namespace faldmark;
    // For chart or --print this call never returns, because the drawing program takes over the
    // process. Otherwise Qt may take its own options out of argc and argv, which is why argc is
    // passed by reference.
    const auto app = cli::CreateApplication(argc, argv);
    // Drops the program's own name; what is left is the options, the command word and its
    // arguments.
    QStringList args = QCoreApplication::arguments().mid(1);

    // Without --yes or --no, a command that asks a question is refused.
    auto answers = TConsoleScreen::Answers::Refuse;
    bool verbose = false;
    // Only the words before the command are global options; the first word without "--" is the
    // command, and any later "--" words go to the command. A later --yes or --no overrides an
    // earlier one, so "--yes --no report" answers No.
    while (!args.isEmpty() && args.first().startsWith(QStringLiteral("--"))) {
        QString opt = args.takeFirst();
        if (opt == QStringLiteral("--yes"))
            answers = TConsoleScreen::Answers::Yes;
        else if (opt == QStringLiteral("--no"))
            answers = TConsoleScreen::Answers::No;
        else if (opt == QStringLiteral("--verbose"))
            verbose = true;
        else if (opt == QStringLiteral("--version")) {
            // The library's string too: it shows which librillog was loaded.
            std::printf("faldmark-cli %s\nlibrillog %s\n", FALDMARK_FILE_VERSION,
                        qPrintable(TLogMgr::VersionStr()));
            // --version and --help end the program at once, and any words after them are never
            // read.
            return 0;
        }
        else if (opt == QStringLiteral("--help")) {
            // Asked-for help goes to stdout with status 0, unlike Usage, which writes to stderr
            // and returns 2.
            cli::PrintHelp(stdout);
            return 0;
        }
        else
            return cli::Usage(QStringLiteral("unknown option %1").arg(opt));
    }
    // For example, "faldmark-cli --verbose" on its own is wrong use, with status 2.
    if (args.isEmpty()) return cli::Usage(QStringLiteral("no command given"));

    // The screen lives on main's stack, and SetScreen keeps its address, so every return after
    // this point first sets the screen back to null.
    TConsoleScreen screen(answers, verbose);
    SetScreen(&screen);
    // Files are read and written in the ISO formats, as by the desktop program.
    InitFormats();
    SwitchToISO();

    // Whatever follows the command word goes to the command unchanged, including words that start
    // with "--".
    QString name = args.takeFirst();
    for (int i = 0; i < cli::CommandCount(); ++i) {
        const cli::TCommand& cmd = cli::Commands()[i];
        // The match is exact and case-sensitive: "Report" is an unknown command.
        if (name != QLatin1String(cmd.name)) continue;
        int status;
        try {
            // A command returns 0 when done, 1 when it failed and 2 for wrong use, and main passes
            // that status on.
            status = cmd.run(args);
        } catch (const std::exception& e) {
            // The program's own errors and any other (an expression's range
            // error, a property that is not a number, memory) end the
            // command with its message, never an abort.
            std::fprintf(stderr, "faldmark-cli: %s\n", e.what());
            // Every error a command throws becomes exit status 1 with its message.
            status = 1;
        } catch (...) {
            // An exception that is not a std::exception has no message, so the command's word
            // names what failed.
            std::fprintf(stderr, "faldmark-cli: %s failed with an unknown error\n", cmd.name);
            status = 1;
        }
        // Clears the screen pointer while the screen still exists.
        SetScreen(nullptr);
        return status;
    }
    SetScreen(nullptr);
    // No entry matched the word: wrong use, status 2.
    return cli::Usage(QStringLiteral("unknown command %1").arg(name));
}
