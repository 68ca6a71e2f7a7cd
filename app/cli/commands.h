// The commands of faldmark-cli, one file each.  A command gets the words
// after its name and returns the exit status: 0 done, 1 failed (the
// messages are on stderr), 2 wrong use.
#pragma once

#include <QStringList>
#include <cstdio>

namespace faldmark {
class TAirspace;
}

namespace faldmark::cli {

struct TCommand {
    const char* name;
    const char* usage;  // the words after the name
    const char* about;
    int (*run)(const QStringList& args);
};

int Batch(const QStringList& args);
int Chart(const QStringList& args);
int Decrypt(const QStringList& args);
int Download(const QStringList& args);
int Eval(const QStringList& args);
int Export(const QStringList& args);
int Import(const QStringList& args);
int Overview(const QStringList& args);
int Properties(const QStringList& args);
int Report(const QStringList& args);
int Series(const QStringList& args);
int Sites(const QStringList& args);

// The command lines that draw, with Qt's GUI side: report --print asks for
// a printout, chart for a chart.  faldmark-cli hands them to the drawing
// program faldmark-cli-draw (application.h).
bool WantsPrinting(int argc, char** argv);
bool WantsChart(int argc, char** argv);
// The airspace's report printed onto a PDF file as the window prints it.
int PrintReport(TAirspace& airspace, bool batches, const QString& path);

// Every command, for dispatch and the usage text.
const TCommand* Commands();
int CommandCount();

// The help text: usage, options and every command (help.cpp).
QString HelpText();
void PrintHelp(std::FILE* to);
// Prints "faldmark-cli: problem" and the help text to stderr; returns 2.
int Usage(const QString& problem);
// Writes a line to stdout.
void PrintLine(const QString& line);

}  // namespace faldmark::cli
