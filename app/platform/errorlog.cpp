/*
 * Keeps the error log in memory and on disk at once. Add builds the entry, Append drops repeats
 * and trims the oldest entries, and AppendToFile adds the new line to the file right away. Close
 * rewrites the whole file from memory with a closing line, and the destructor calls it when
 * nothing else did. One log at a time is registered in programLog, which ReportError writes to.
 */
#include "platform/errorlog.h"

#include <fcntl.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>
#include <cstdio>

#include "platform/error.h"
#include "platform/formats.h"
#include "platform/screen.h"

namespace faldmark {
namespace {

TErrorLog* programLog = nullptr;

}  // namespace

TErrorLog::TErrorLog(const QString& fileName) : fileName_(fileName) {
    // While loading_ is set, Add returns 0 without logging, so reports raised during the load
    // never reach the log being built.
    loading_ = true;
    TextFile file;
    try {
        const bool exists = file.Load(fileName_);
        lines_ = file.lines;
        format_ = file.format;
        // Only an existing file with lines but no final line end leaves its last line open, for
        // AppendToFile to finish.
        lastLineOpen_ = exists && !lines_.isEmpty() && !format_.finalLineEnd;
    } catch (const Error&) {
        lines_.clear();  // an unreadable log starts empty
    }
    loading_ = false;
}

TErrorLog::~TErrorLog() {
    // Unregistering first keeps ReportError from using a log that is being destroyed.
    if (programLog == this) programLog = nullptr;
    try {
        Close();
    } catch (const Error& e) {
        std::fprintf(stderr, "%s\n", e.what());
    }
}

int TErrorLog::Append(const QString& line) {
    // A repeat is neither moved nor written to the file again; its old index is returned.
    qsizetype existing = lines_.indexOf(line);
    if (existing >= 0) return static_cast<int>(existing);
    while (lines_.size() >= kMaxLines) lines_.removeFirst();
    lines_.append(line);
    AppendToFile(line);
    return static_cast<int>(lines_.size() - 1);
}

void TErrorLog::AppendToFile(const QString& line) {
    TextFile entry;
    entry.format = format_;
    // The appended bytes land in the middle of the file, so no byte order mark is written.
    entry.format.bom = false;
    entry.format.finalLineEnd = true;
    // A last line left without its end gets it first, in the file's encoding.
    entry.lines = lastLineOpen_ ? QStringList{QString(), line} : QStringList{line};
    const QByteArray bytes = entry.Bytes();
    const int fd = ::open(QFile::encodeName(fileName_).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    // A log that cannot be written now is still written whole when it is
    // closed, and that failure is reported then.
    if (fd < 0) return;
    const char* p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, static_cast<size_t>(left));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        p += n;
        left -= n;
    }
    ::close(fd);
    // After a partial write lastLineOpen_ stays set, so the next append starts on a fresh line.
    if (left == 0) lastLineOpen_ = false;
}

int TErrorLog::Add(const QString& text) {
    if (loading_) return 0;
    QString context = context_ ? context_() : QString();
    return Append(u'[' + context + QStringLiteral("] ") + text);
}

void TErrorLog::Close() {
    if (closed_) return;
    // The flag is set before saving, so a Save that throws is not attempted again by the
    // destructor.
    closed_ = true;
    TDateTime now = Now();
    // The closing line comes on top of the entries the log keeps.
    lines_.append(QStringLiteral("*** Closing: %1 %2 ***").arg(DateToStr(now, Formats()), TimeToStr(now, Formats())));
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
