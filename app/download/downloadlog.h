// The download log, qkdownload.txt in the main logging directory: rewritten
// at the start of every run, one line per message ("time<TAB>message") and
// the file fetches' own lines.  Each line reaches the disk as it is written,
// so a killed run leaves the log up to its last line, and is handed to a
// listener (faldmark-cli prints it).  Nothing secret is ever given to it.
#pragma once

#include <QFile>
#include <QString>
#include <functional>

namespace faldmark {

class TDownloadLog {
public:
    static constexpr const char* kFileName = "qkdownload.txt";

    // Opens (truncates) the file; throws Error when it cannot be written.
    explicit TDownloadLog(const QString& path);
    ~TDownloadLog();
    TDownloadLog(const TDownloadLog&) = delete;
    TDownloadLog& operator=(const TDownloadLog&) = delete;

    // The current time in the long time format, a tab, the message.
    void Message(const QString& message);
    // A line as given.
    void Line(const QString& line);
    void SetListener(std::function<void(const QString&)> listener) { listener_ = std::move(listener); }
    const QString& Path() const { return path_; }

private:
    QString path_;
    QFile file_;
    std::function<void(const QString&)> listener_;
};

}  // namespace faldmark
