// A screen for tests: keeps every message shown and answers questions from
// a list given beforehand.
#pragma once

#include <QString>
#include <QStringList>
#include <deque>

#include "platform/screen.h"

// The constructor passes this object to faldmark::SetScreen and the destructor passes nullptr. In
// between, each call only appends to the public lists below, and Ask also takes from answers.
class RecordingScreen : public faldmark::TScreen {
public:
    RecordingScreen() { faldmark::SetScreen(this); }
    ~RecordingScreen() override { faldmark::SetScreen(nullptr); }

    void BeginBusy(const QString& message) override { busy.append(message); }
    // EndBusy records an empty string in busy, so a test can see where each BeginBusy message was
    // closed.
    void EndBusy() override { busy.append(QString()); }
    void SetProgress(int percent) override { progress.append(percent); }
    void SetStatus(const QString& message) override { status.append(message); }
    void ShowMessage(const QString& text, MessageKind kind) override {
        messages.append(text);
        kinds.append(kind);
    }
    // Answers are taken from the front of answers in the order given; once the list is empty every
    // further question gets Answer::Cancel. The buttons offered play no part.
    Answer Ask(const QString& question, Buttons, const QString& caption = QString()) override {
        questions.append(question);
        captions.append(caption);
        if (answers.empty()) return Answer::Cancel;
        Answer a = answers.front();
        answers.pop_front();
        return a;
    }
    bool OpenInEditor(const QString& path) override {
        edited.append(path);
        return true;
    }

    // ShowMessage appends to messages and kinds together, so the same index pairs a text with its
    // kind; Ask does the same for questions and captions.
    QStringList messages, status, busy, questions, captions, edited;
    QList<MessageKind> kinds;
    QList<int> progress;
    std::deque<Answer> answers;
};
