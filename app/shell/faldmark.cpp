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

#include "platform/commandline.h"
#include "platform/error.h"
#include "shell/application.h"
#include "shell/main.h"
#include "shell/singleinstance.h"
#include "shell/termsignals.h"

namespace {

// Closes what is open in front of the main window, then the window itself:
// the same orderly end as File > Exit.
void EndInOrder(faldmark::TForm1& window) {
    for (int guard = 0; guard < 20; ++guard) {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) break;
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
    }
    window.close();
}

}  // namespace

int main(int argc, char** argv) {
    using namespace faldmark;
    TApplication app(argc, argv);
    TCommandLine commandLine(QCoreApplication::arguments());
    SetCommandLine(commandLine);

    TSingleInstance instance;
    try {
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
        TForm1 window;
        QObject::connect(&terminations, &TTerminationSignals::Terminate, &window, [&window] { EndInOrder(window); });
        QObject::connect(&window, &TForm1::Closed, &app, &QCoreApplication::quit, Qt::QueuedConnection);
        instance.Hold(true);
        instance.SetReceiver([&window](const QString& text) { window.ReceiveHandOver(text); });
        QObject::connect(&window, &TForm1::StartFinished, &window, [&instance] { instance.Hold(false); });
        try {
            if (!window.FormCreate()) return 0;  // ended while asking for the main logging directory
        } catch (const std::exception& e) {
            TApplication::ShowException(QString::fromUtf8(e.what()));
            return 1;
        } catch (...) {
            TApplication::ShowException(QStringLiteral("An unknown error occurred"));
            return 1;
        }
        if (TTerminationSignals::Requested()) return 0;
        window.show();
        status = app.exec();
        instance.SetReceiver(nullptr);
    }
    return status;
}
