/*
 * Keeps one command line for the whole process in a function-local static; it is empty until
 * SetCommandLine copies a line over it.
 */
#include "platform/commandline.h"

namespace faldmark {
namespace {

TCommandLine& Program() {
    static TCommandLine line;
    return line;
}

}  // namespace

TCommandLine::TCommandLine(const QStringList& arguments)
    : arguments_(arguments), text_(arguments.join(u' ')) {}

const TCommandLine& CommandLine() { return Program(); }
void SetCommandLine(const TCommandLine& commandLine) { Program() = commandLine; }

}  // namespace faldmark
