/*
 * Writes the download log as UTF-8 lines to a file that is truncated when the log is opened, and
 * passes each line to an optional listener.
 */
#include "download/downloadlog.h"

#include "platform/datetime.h"
#include "platform/error.h"
#include "platform/formats.h"

namespace faldmark {

TDownloadLog::TDownloadLog(const QString& path) : path_(path), file_(path) {
    // Text mode turns each '\n' into the platform's line ending.
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        throw Error(QStringLiteral("Unable to create download log file %1: %2").arg(path, file_.errorString()));
}

TDownloadLog::~TDownloadLog() = default;

void TDownloadLog::Message(const QString& message) {
    Line(TimeToStr(Now(), Formats()) + u'\t' + message);
}

void TDownloadLog::Line(const QString& line) {
    QByteArray bytes = line.toUtf8();
    bytes.append('\n');
    file_.write(bytes);
    // Each line is flushed at once, and the listener receives it without its newline.
    file_.flush();
    if (listener_) listener_(line);
}

}  // namespace faldmark
