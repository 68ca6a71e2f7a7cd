/*
 * Writes the screen's output as UTF-8 lines to a stdio stream and flushes each one, so it shows at
 * once even when the stream is buffered. Busy, status and progress calls print only when verbose,
 * and they skip empty messages. Messages always print and are counted. Ask never waits for input:
 * it picks an answer from the mode given at construction and prints the question with how it was
 * answered.
 */
#include "platform/consolescreen.h"

#include <QProcess>
#include <algorithm>

namespace faldmark {

TConsoleScreen::TConsoleScreen(Answers answers, bool verbose, FILE* out)
    : answers_(answers), verbose_(verbose), out_(out) {}

void TConsoleScreen::Print(const QString& line) {
    QByteArray text = line.toUtf8();
    text.append('\n');
    std::fwrite(text.constData(), 1, static_cast<size_t>(text.size()), out_);
    std::fflush(out_);
}

void TConsoleScreen::BeginBusy(const QString& message) {
    if (verbose_ && !message.isEmpty()) Print(message);
}

void TConsoleScreen::EndBusy() {}

void TConsoleScreen::SetProgress(int percent) {
    // Progress is clamped before printing, so 130 prints "100%" and -5 prints "0%".
    if (verbose_) Print(QStringLiteral("%1%").arg(std::clamp(percent, 0, 100)));
}

void TConsoleScreen::SetStatus(const QString& message) {
    if (verbose_ && !message.isEmpty()) Print(message);
}

void TConsoleScreen::ShowMessage(const QString& text, MessageKind kind) {
    ++messages_;
    switch (kind) {
        case MessageKind::Plain: Print(text); break;
        case MessageKind::Information: Print(QStringLiteral("Information: ") + text); break;
        case MessageKind::Warning: Print(QStringLiteral("Warning: ") + text); break;
    }
}

TScreen::Answer TConsoleScreen::Ask(const QString& question, Buttons buttons, const QString& caption) {
    Answer answer;
    QString how;
    // Yes picks the affirmative button of the pair (Ok for OkCancel, Yes otherwise) and No the
    // negative one. Refuse gives No only for YesNo and Cancel for every other button set, so a
    // refused OK/Cancel question is cancelled.
    switch (answers_) {
        case Answers::Yes:
            answer = buttons == Buttons::OkCancel ? Answer::Ok : Answer::Yes;
            how = QStringLiteral("answered %1 (--yes)").arg(answer == Answer::Ok ? "OK" : "Yes");
            break;
        case Answers::No:
            answer = buttons == Buttons::OkCancel ? Answer::Cancel : Answer::No;
            how = QStringLiteral("answered %1 (--no)").arg(answer == Answer::Cancel ? "Cancel" : "No");
            break;
        case Answers::Refuse:
        default:
            answer = buttons == Buttons::YesNo ? Answer::No : Answer::Cancel;
            how = QStringLiteral("no answer given (use --yes or --no): %1").arg(answer == Answer::No ? "No" : "Cancel");
            break;
    }
    Print((caption.isEmpty() ? QString() : caption + QStringLiteral(": ")) + question + QStringLiteral(" - ") + how);
    return answer;
}

bool TConsoleScreen::OpenInEditor(const QString& path) {
    return StartProgram(QStringLiteral("xdg-open"), {path});
}

}  // namespace faldmark
