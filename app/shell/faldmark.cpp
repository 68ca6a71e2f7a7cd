// faldmark: the desktop program.
//
//   faldmark [SITE [AIRSPACE [CHART]]] [-GSITE,AIRSPACE,CHART[,FIRSTDAY[,LASTDAY]]]
//            [-D[A][F][S][X]] [-P] [-2]
//
// One instance runs per user and settings file; a second one hands its
// command line to it and ends.
#include <QAbstractButton>
#include <QDialog>
#include <cstdio>
#include <cstring>

#include "logmgr/logmgr.h"
#include "platform/commandline.h"
#include "platform/error.h"
#include "platform/version.h"
#include "shell/application.h"
#include "shell/main.h"
#include "shell/singleinstance.h"
#include "shell/termsignals.h"

namespace {

// Laid out as GNU programs lay out their help: help2man makes the manual
// page of exactly this text.
const char kHelp[] =
    "Usage: faldmark [SITE [AIRSPACE [CHART]]] [-GSITE,AIRSPACE,CHART[,FIRSTDAY[,LASTDAY]]] [-D[A][F][S][X]] [-P] [-2]\n"
    "  or:  faldmark --help | --version\n"
    "The desktop program of Faldmark: reads the log files of the climate\n"
    "controllers of a farm's livestock houses and shows, for the site chosen, an\n"
    "overview of all houses, a daily report per house for the last 1, 7, 14 and 30\n"
    "days and the current batch, past batches, model (target) values and stacked\n"
    "charts; exports CSV files, prints reports and charts, and downloads new data\n"
    "from the maker's servers.  Help > Contents opens the help book.\n"
    "\n"
    "One Faldmark runs per user and settings file: starting it again hands the\n"
    "command line to the one that runs, which comes to the front and goes where the\n"
    "command line says.\n"
    "\n"
    "Options:\n"
    "  SITE [AIRSPACE [CHART]]\n"
    "                      open that site, the tab of that airspace and that chart\n"
    "                      group (names, without -G)\n"
    "  -GSITE,AIRSPACE,CHART[,FIRSTDAY[,LASTDAY]]\n"
    "                      go to a site, airspace and chart group and show the days\n"
    "                      given as day numbers (days since 30 December 1899);\n"
    "                      without days the last seven days are shown.  The fields\n"
    "                      are comma text: write names with blanks in brackets and\n"
    "                      quotes, '-G(Demo1,\"House 1\",Temperatures)', and put other\n"
    "                      switches before -G\n"
    "  -D[A][F][S][X]        download at the first idle moment: A every registered\n"
    "                        site, F the sites listed in adl.dat of the main logging\n"
    "                        directory, S the sites ticked for download; X closes the\n"
    "                        program when the download has ended\n"
    "  -P                    with -G, print the chart group on the printer named by\n"
    "                        the setting AutoPrinter (a name ending in .pdf prints\n"
    "                        into that file), else after the print dialog\n"
    "  -2                    offer Help > I2S, the number draw over every site's data\n"
    "  --help                print this help and end\n"
    "  --version             print the program's version and that of the librillog it\n"
    "                        loaded, and end\n"
    "\n"
    "A first argument holding a lower-case l writes the series names of each site\n"
    "opened to logmgrseries.txt; one holding an x writes each loaded grid to a CSV\n"
    "file in the site folder.\n";

// --help and --version are answered before anything starts: no display, no
// settings file and no running instance are needed for them.
bool AnsweredAlone(int argc, char** argv) {
    // Only a lone argument is answered here; "--help" with any other argument falls through to a
    // normal start.
    if (argc != 2) return false;
    if (std::strcmp(argv[1], "--help") == 0) {
        std::fputs(kHelp, stdout);
        return true;
    }
    if (std::strcmp(argv[1], "--version") == 0) {
        // The program's version is fixed at build time, while the library's string is read from
        // the library loaded at run time.
        std::printf("faldmark %s\nlibrillog %s\n", FALDMARK_FILE_VERSION, qPrintable(faldmark::TLogMgr::VersionStr()));
        return true;
    }
    return false;
}

// Closes what is open in front of the main window, then the window itself:
// the same orderly end as File > Exit.
void EndInOrder(faldmark::TForm1& window) {
    // The cap of 20 passes ends the loop if a modal widget stays active after being closed.
    // Dialogs are rejected so that their exec calls return as cancelled.
    for (int guard = 0; guard < 20; ++guard) {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) break;
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
    }
    // Closing the window makes it emit Closed, which quits the event loop through the queued
    // connection.
    window.close();
}

}  // namespace

int main(int argc, char** argv) {
    using namespace faldmark;
    // This runs before TApplication exists, so no display is opened for these answers.
    if (AnsweredAlone(argc, argv)) return 0;
    TApplication app(argc, argv);
    TCommandLine commandLine(QCoreApplication::arguments());
    // The parsed command line is made available to the rest of the program before the instance
    // check or the window read it.
    SetCommandLine(commandLine);

    TSingleInstance instance;
    try {
        // If another instance already holds the claim, this one passes its command line over and
        // ends with 0 on success. If the hand-over fails, it prints the reason and ends with 1.
        if (!instance.Claim()) {
            if (instance.HandOver(commandLine.HandOverText())) return 0;
            std::fprintf(stderr, "faldmark: %s\n", qPrintable(instance.Failure()));
            return 1;
        }
    } catch (const Error& e) {
        std::fprintf(stderr, "faldmark: %s\n", e.what());
        return 1;
    }

    TTerminationSignals terminations;
    int status = 0;
    {
        // The window lives in this block, so it is destroyed before the instance declared above
        // it, including on each early return.
        TForm1 window;
        QObject::connect(&terminations, &TTerminationSignals::Terminate, &window, [&window] { EndInOrder(window); });
        // With a queued connection, quit is posted to the event loop and runs after the code that
        // emitted Closed has returned.
        QObject::connect(&window, &TForm1::Closed, &app, &QCoreApplication::quit, Qt::QueuedConnection);
        // Hold is switched on before the receiver is set and is switched off only when the window
        // emits StartFinished.
        instance.Hold(true);
        // The receiver captures the window by reference; it is cleared after exec returns, before
        // the window goes out of scope.
        instance.SetReceiver([&window](const QString& text) { window.ReceiveHandOver(text); });
        QObject::connect(&window, &TForm1::StartFinished, &window, [&instance] { instance.Hold(false); });
        try {
            // FormCreate runs outside the event loop, so TApplication::notify does not catch what
            // it throws; those errors are shown here and end the program with 1.
            if (!window.FormCreate()) return 0;  // ended while asking for the main logging directory
        } catch (const std::exception& e) {
            TApplication::ShowException(QString::fromUtf8(e.what()));
            return 1;
        } catch (...) {
            TApplication::ShowException(QStringLiteral("An unknown error occurred"));
            return 1;
        }
        // A termination signal that arrived during start-up ends the program before the window is
        // ever shown.
        if (TTerminationSignals::Requested()) return 0;
        window.show();
        status = app.exec();
        instance.SetReceiver(nullptr);
    }
    return status;
}
