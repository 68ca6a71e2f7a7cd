// The error log (QKErrLog.txt in the main logging directory) and the one way
// the program reports failures, ReportError.
//
// An entry is "[" + context + "] " + text, the context being the open site's
// folder name and, with an airspace current, "/" + its name.  The log never
// holds the same line twice and keeps the newest 201 entries.  Each new entry
// is appended to the file at once, so a crash or a kill loses nothing; when
// the log is closed the file is written anew with the entries kept and a
// closing line.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

#include "platform/textfile.h"

namespace faldmark {

// ReportError levels: below 100 plain, 100-199 handled (logged only),
// 200-299 aborted and 300 and above fatal (logged and shown).
enum ErrorLevel : int { kErrorPlain = 0, kErrorHandled = 100, kErrorAbort = 200, kErrorFatal = 300 };

class TErrorLog {
public:
    static constexpr int kMaxLines = 201;

    // Loads the existing file; a missing or unreadable one gives an empty log.
    explicit TErrorLog(const QString& fileName);
    // Closes the log when Close was not called; a failure then goes to stderr.
    ~TErrorLog();
    TErrorLog(const TErrorLog&) = delete;
    TErrorLog& operator=(const TErrorLog&) = delete;

    // Adds the entry for text; returns its index (that of the line already
    // there when it is a repeat), or 0 while the file is being loaded.
    int Add(const QString& text);
    // Appends "*** Closing: <date> <time> ***" in the formats in effect (not
    // counted among the 201 entries) and writes the whole log anew; throws
    // Error when it cannot be written.  Once only.
    void Close();

    // Gives the entry context: the open site's folder name, and
    // "/" + airspace name while an airspace is current; empty with no site.
    void SetContext(std::function<QString()> context) { context_ = std::move(context); }

    const QString& FileName() const { return fileName_; }
    const QStringList& Lines() const { return lines_; }
    bool Loading() const { return loading_; }

private:
    int Append(const QString& line);
    void AppendToFile(const QString& line);

    QString fileName_;
    QStringList lines_;
    TextFormat format_;
    bool loading_ = false;
    bool lastLineOpen_ = false;  // the file's last line has no line end yet
    bool closed_ = false;
    std::function<QString()> context_;
};

// The program's error log, or none (then every report is only shown).
void SetErrorLog(TErrorLog* log);
TErrorLog* ErrorLog();

// "{Fatal}", "{Abort}", "{Handled}" or empty.
QString ErrorPrefix(int level);
// Logs prefix + " " + message when there is an error log; shows the message
// (without prefix) in a plain message box when there is none or the level
// is 200 or more.
void ReportError(const QString& message, int level = kErrorPlain);

}  // namespace faldmark
