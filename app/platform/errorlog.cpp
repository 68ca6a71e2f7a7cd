#include "platform/errorlog.h"

#include <cstdio>

#include "platform/error.h"
#include "platform/formats.h"
#include "platform/screen.h"

namespace faldmark {
namespace {

TErrorLog* programLog = nullptr;

}  // namespace

TErrorLog::TErrorLog(const QString& fileName) : fileName_(fileName) {
    loading_ = true;
    TextFile file;
    try {
        file.Load(fileName_);
        lines_ = file.lines;
        format_ = file.format;
    } catch (const Error&) {
        lines_.clear();  // an unreadable log starts empty
    }
    loading_ = false;
}

TErrorLog::~TErrorLog() {
    if (programLog == this) programLog = nullptr;
    try {
        Close();
    } catch (const Error& e) {
        std::fprintf(stderr, "%s\n", e.what());
    }
}

int TErrorLog::Append(const QString& line) {
    qsizetype existing = lines_.indexOf(line);
    if (existing >= 0) return static_cast<int>(existing);
    while (lines_.size() >= kMaxLines) lines_.removeFirst();
    lines_.append(line);
    return static_cast<int>(lines_.size() - 1);
}

int TErrorLog::Add(const QString& text) {
    if (loading_) return 0;
    QString context = context_ ? context_() : QString();
    return Append(u'[' + context + QStringLiteral("] ") + text);
}

void TErrorLog::Close() {
    if (closed_) return;
    closed_ = true;
    TDateTime now = Now();
    Append(QStringLiteral("*** Closing: %1 %2 ***").arg(DateToStr(now, Formats()), TimeToStr(now, Formats())));
    TextFile file;
    file.lines = lines_;
    file.format = format_;
    file.Save(fileName_);
}

void SetErrorLog(TErrorLog* log) { programLog = log; }
TErrorLog* ErrorLog() { return programLog; }

QString ErrorPrefix(int level) {
    if (level >= kErrorFatal) return QStringLiteral("{Fatal}");
    if (level >= kErrorAbort) return QStringLiteral("{Abort}");
    if (level >= kErrorHandled) return QStringLiteral("{Handled}");
    return QString();
}

void ReportError(const QString& message, int level) {
    if (programLog) programLog->Add(ErrorPrefix(level) + u' ' + message);
    if (!programLog || level >= kErrorAbort) Screen().ShowMessage(message, TScreen::MessageKind::Plain);
}

}  // namespace faldmark
