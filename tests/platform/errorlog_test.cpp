// The error log and ReportError: levels, prefixes, what is shown, repeats,
// the 201-line limit and the file.
#include "platform/errorlog.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSet>

#include "platform/error.h"
#include "qtprint.h"
#include "recordingscreen.h"
#include "tempdir.h"

using namespace faldmark;

namespace {

// Splitting on '\n' leaves an empty last item when the file ends with a line break, and it is
// dropped. An unreadable file gives no lines.
QStringList FileLines(const std::string& path) {
    QFile f(QString::fromStdString(path));
    if (!f.open(QIODevice::ReadOnly)) return {};
    QString text = QString::fromUtf8(f.readAll());
    QStringList lines = text.split('\n');
    if (lines.last().isEmpty()) lines.removeLast();
    return lines;
}

}  // namespace

// Each line starts with the context in brackets. Levels 0 and 99 add no tag, leaving two spaces.
// 150, 200 and 300 add {Handled}, {Abort} and {Fatal}. Of these levels only 200 and 300 reach the
// screen.
TEST(ErrorLog, LevelsGiveTheirPrefixAndOnlySeriousOnesAreShown) {
    TempDir dir;
    RecordingScreen screen;
    TErrorLog log(QString::fromStdString(dir.file("QKErrLog.txt")));
    SetErrorLog(&log);
    log.SetContext([] { return QStringLiteral("Demo1/House 1"); });
    struct Case {
        int level;
        const char* line;
        bool shown;
    } cases[] = {
        {0, "[Demo1/House 1]  plain", false},
        {99, "[Demo1/House 1]  plain 99", false},
        {150, "[Demo1/House 1] {Handled} handled", false},
        {200, "[Demo1/House 1] {Abort} abort", true},
        {300, "[Demo1/House 1] {Fatal} fatal", true},
    };
    const char* texts[] = {"plain", "plain 99", "handled", "abort", "fatal"};
    for (size_t i = 0; i < std::size(cases); ++i) {
        screen.messages.clear();
        ReportError(texts[i], cases[i].level);
        EXPECT_EQ(log.Lines().last(), QString(cases[i].line));
        EXPECT_EQ(screen.messages, cases[i].shown ? QStringList{texts[i]} : QStringList{}) << cases[i].level;
    }
    SetErrorLog(nullptr);
    screen.messages.clear();
    // With no log installed even level 100 is shown, as a plain message.
    ReportError("without a log", 100);  // no log: every level is shown
    EXPECT_EQ(screen.messages, QStringList{"without a log"});
    EXPECT_EQ(screen.kinds.last(), TScreen::MessageKind::Plain);
}

// Add returns the index of the line. A repeat in the same context returns the existing index, and
// a new context makes a new line. 3 lines plus 205 entries is 208, so the oldest 7 go and "entry
// 4" is first. Close adds one line on top, giving 202.
TEST(ErrorLog, ARepeatIsLoggedOnceAndTheNewest201LinesAreKept) {
    TempDir dir;
    std::string path = dir.file("QKErrLog.txt");
    {
        TErrorLog log(QString::fromStdString(path));
        EXPECT_EQ(log.Add("same"), 0);
        EXPECT_EQ(log.Add("other"), 1);
        EXPECT_EQ(log.Add("same"), 0);  // the index of the line already there
        log.SetContext([] { return QStringLiteral("Farm2"); });
        EXPECT_EQ(log.Add("same"), 2);  // another site: another line
        for (int i = 0; i < 205; ++i) log.Add(QStringLiteral("entry %1").arg(i));
        ASSERT_EQ(log.Lines().size(), 201);
        EXPECT_EQ(log.Lines().first(), QStringLiteral("[Farm2] entry 4"));
        EXPECT_EQ(log.Lines().last(), QStringLiteral("[Farm2] entry 204"));
        log.Close();
        EXPECT_EQ(log.Lines().size(), 202);
    }
    // The closing line comes on top of the 201 entries kept.
    QStringList lines = FileLines(path);
    ASSERT_EQ(lines.size(), 202);
    EXPECT_EQ(lines.first(), QStringLiteral("[Farm2] entry 4"));
    EXPECT_TRUE(lines.last().startsWith("*** Closing: ") && lines.last().endsWith(" ***")) << lines.last().toStdString();
    // No line occurs twice in the written file.
    EXPECT_EQ(QSet<QString>(lines.begin(), lines.end()).size(), lines.size());
}

// The single byte \xE9 is read as é. The repeat adds nothing. Writing back keeps that byte and the
// CRLF line ends, and appends the closing line.
TEST(ErrorLog, TheExistingFileIsLoadedAndWrittenBackInItsFormat) {
    TempDir dir;
    std::string path = dir.Write("QKErrLog.txt", "[Demo1] {Handled} Caf\xE9\r\n");
    {
        TErrorLog log(QString::fromStdString(path));
        EXPECT_EQ(log.Lines(), QStringList{"[Demo1] {Handled} Café"});
        log.SetContext([] { return QStringLiteral("Demo1"); });
        EXPECT_EQ(log.Add("{Handled} Café"), 0);  // a repeat of the loaded line
    }
    QFile f(QString::fromStdString(path));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.startsWith("[Demo1] {Handled} Caf\xE9\r\n*** Closing: ")) << bytes.toStdString();
    EXPECT_TRUE(bytes.endsWith(" ***\r\n"));
}

// Each new entry is appended at once, with an empty context as "[]". The earlier file's missing
// final line end does not join the old entry to the new one.
TEST(ErrorLog, EachEntryIsInTheFileAsSoonAsItIsReported) {
    TempDir dir;
    // An earlier session killed before its closing line: no final line end.
    std::string path = dir.Write("QKErrLog.txt", "[Demo1] old entry");
    TErrorLog log(QString::fromStdString(path));
    log.Add("{Handled} first");
    log.Add("{Handled} first");  // a repeat is not written again
    log.Add("second");
    // Nothing closed: a crash or kill -9 here keeps every entry.
    EXPECT_EQ(FileLines(path), (QStringList{"[Demo1] old entry", "[] {Handled} first", "[] second"}));
    log.Close();
    const QStringList closed = FileLines(path);
    ASSERT_EQ(closed.size(), 4);
    EXPECT_EQ(closed.mid(0, 3), (QStringList{"[Demo1] old entry", "[] {Handled} first", "[] second"}));
    EXPECT_TRUE(closed.last().startsWith("*** Closing: "));
}

// A folder in place of the file gives an empty log rather than an error. Saving on Close then
// throws Error.
TEST(ErrorLog, AnUnreadableFileGivesAnEmptyLogAndAFailedSaveRaises) {
    TempDir dir;
    dir.Write("log/placeholder", "");
    TErrorLog log(QString::fromStdString(dir.file("log")));  // a folder, not a file
    EXPECT_TRUE(log.Lines().isEmpty());
    EXPECT_THROW(log.Close(), Error);
}
