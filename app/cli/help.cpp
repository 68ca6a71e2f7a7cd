// faldmark-cli's help text, laid out as GNU programs lay out theirs: a usage
// block, a paragraph, "Options:" with one option a line and "Commands:" with
// each command's words on a line of their own and the description indented
// under them.  help2man turns exactly this layout into the manual page, so the
// page names every command and option the program has.
#include <QString>
#include <QStringList>
#include <cstdio>

#include "cli/commands.h"

namespace faldmark::cli {

namespace {

constexpr int kWidth = 79;
constexpr int kOptionColumn = 23;   // an option's description, beside it
constexpr int kCommandColumn = 22;  // a command's description, under it (help2man wants 20 or more)

// The words of text as lines of at most kWidth columns, each beginning with
// `indent` blanks; a word longer than a line stands alone.
QString Wrapped(const QString& text, int indent, const QString& firstLineStart = QString()) {
    QString out = firstLineStart.isEmpty() ? QString(indent, u' ') : firstLineStart;
    int column = static_cast<int>(out.size());
    bool lineEmpty = true;
    for (const QString& word : text.split(u' ', Qt::SkipEmptyParts)) {
        if (!lineEmpty && column + 1 + word.size() > kWidth) {
            out += u'\n' + QString(indent, u' ');
            column = indent;
            lineEmpty = true;
        }
        if (!lineEmpty) {
            out += u' ';
            ++column;
        }
        out += word;
        column += static_cast<int>(word.size());
        lineEmpty = false;
    }
    return out + u'\n';
}

QString Option(const char* option, const char* about) {
    QString start = QStringLiteral("  ") + QLatin1String(option);
    start = start.leftJustified(kOptionColumn - 1) + u' ';
    return Wrapped(QLatin1String(about), kOptionColumn, start);
}

}  // namespace

QString HelpText() {
    QString text = QStringLiteral(
        "Usage: faldmark-cli [--yes | --no] [--verbose] COMMAND ARGUMENTS...\n"
        "  or:  faldmark-cli --help | --version\n");
    text += Wrapped(QStringLiteral(
                        "Faldmark's reports, exports, charts, downloads and site list without a window, for scripts "
                        "and cron jobs, on the desktop program's settings file and site folders. Results go to "
                        "standard output, messages to standard error; the exit status is 0 when the command was "
                        "done, 1 when it failed and 2 for wrong use."),
                    0);
    text += QStringLiteral("\nOptions:\n");
    text += Option("--yes", "answer the program's questions Yes");
    text += Option("--no", "answer them No (without --yes or --no a question refuses the command)");
    text += Option("--verbose", "also print progress and status messages");
    text += Option("--help", "print this help and end");
    text += Option("--version", "print the program's version and that of the librillog it loaded, and end");
    text += QStringLiteral("\nCommands:\n");
    for (int i = 0; i < CommandCount(); ++i) {
        const TCommand& c = Commands()[i];
        text += QStringLiteral("  %1 %2\n").arg(QLatin1String(c.name), QLatin1String(c.usage));
        text += Wrapped(QLatin1String(c.about), kCommandColumn);
    }
    return text;
}

void PrintHelp(std::FILE* to) {
    const QByteArray bytes = HelpText().toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), to);
}

}  // namespace faldmark::cli
