// The screen without a window: messages and questions go to stderr, status
// and progress only when verbose.  Questions are answered as the command
// line said (--yes, --no) or refused: a refused question is cancelled (or
// answered No when it has no Cancel).
#pragma once

#include <cstdio>

#include "platform/screen.h"

namespace faldmark {

class TConsoleScreen : public TScreen {
public:
    enum class Answers { Refuse, Yes, No };

    explicit TConsoleScreen(Answers answers = Answers::Refuse, bool verbose = false, FILE* out = stderr);

    void BeginBusy(const QString& message) override;
    void EndBusy() override;
    void SetProgress(int percent) override;
    void SetStatus(const QString& message) override;
    void ShowMessage(const QString& text, MessageKind kind = MessageKind::Plain) override;
    Answer Ask(const QString& question, Buttons buttons, const QString& caption = QString()) override;
    // Hands the file to xdg-open; false when there is none to take it.
    bool OpenInEditor(const QString& path) override;

    int MessagesShown() const { return messages_; }

private:
    void Print(const QString& line);

    Answers answers_;
    bool verbose_;
    FILE* out_;
    int messages_ = 0;
};

}  // namespace faldmark
