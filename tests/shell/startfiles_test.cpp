// What the program sets up at start: files taken over from the drop folder,
// the main logging directory asked for until usable, and the new-version
// check.
#include "shell/startfiles.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <optional>

#include "platform/error.h"
#include "platform/files.h"
#include "platform/inireg.h"
#include "platform/registryfile.h"
#include "qtprint.h"
#include "recordingscreen.h"
#include "shell/newversion.h"
#include "tempdir.h"
#include "testfiles.h"

using namespace faldmark;

TEST(StartFiles, ADroppedFileReplacesTheOldOneAndLeavesTheDropFolder) {
    TempDir dir;
    dir.Write("drop/qkt.dat", "[Report Columns]\nnew=1\n");
    dir.Write("logging/qkt.dat", "old");
    // The drop folder is passed without a final separator and the target folder with one. True
    // means a file was moved, replacing the old one.
    EXPECT_TRUE(TakeOverFile(Q(dir.path() + "drop"), QStringLiteral("qkt.dat"), Q(dir.path() + "logging/")));
    EXPECT_EQ(ReadAll(Q(dir.file("logging/qkt.dat"))), QByteArray("[Report Columns]\nnew=1\n"));
    EXPECT_FALSE(FileExists(Q(dir.file("drop/qkt.dat"))));
    // Nothing dropped: nothing happens.
    EXPECT_FALSE(TakeOverFile(Q(dir.path() + "drop"), QStringLiteral("qkt.dat"), Q(dir.path() + "logging/")));
    EXPECT_EQ(ReadAll(Q(dir.file("logging/qkt.dat"))), QByteArray("[Report Columns]\nnew=1\n"));
    // A folder that is made on the way.
    dir.Write("drop/qkinit.dat", "secret");
    // share/faldmark/ does not exist yet; TakeOverFile creates the whole path before moving the
    // file.
    EXPECT_TRUE(TakeOverFile(Q(dir.path() + "drop"), QStringLiteral("qkinit.dat"), Q(dir.path() + "share/faldmark/")));
    EXPECT_EQ(ReadAll(Q(dir.file("share/faldmark/qkinit.dat"))), QByteArray("secret"));
}

TEST(StartFiles, AFailedCopyKeepsTheDroppedFileAndTheOldOne) {
    TempDir dir;
    dir.Write("drop/qkt.dat", "new");
    dir.Write("blocked", "a file where the folder should be");
    // blocked is a file, so no folder can be made at that path. The call returns false and leaves
    // the dropped file where it was, ready for a later start.
    EXPECT_FALSE(TakeOverFile(Q(dir.path() + "drop"), QStringLiteral("qkt.dat"), Q(dir.path() + "blocked/")));
    EXPECT_TRUE(FileExists(Q(dir.file("drop/qkt.dat"))));
}

// MainLogDirFromAnswer trims the answer, expands a leading ~, places relative names under the home
// folder, resolves .. and ends the result with a slash. For example, "C:\qklogging\sites" has no
// leading slash, so it becomes home/C:/qklogging/sites/ with its backslashes turned into slashes.
// A blank answer gives an empty string.
TEST(StartFiles, AnswersForTheMainLoggingDirectoryBecomeFolders) {
    const QString home = QDir::homePath();
    struct Case {
        QString answer, folder;
    } cases[] = {
        {"/srv/qk logging", "/srv/qk logging/"},
        {"  /srv/data/  ", "/srv/data/"},
        {"C:\\qklogging\\sites", home + "/C:/qklogging/sites/"},
        {"~/Faldmark/Data", home + "/Faldmark/Data/"},
        {"~", home + "/"},
        {"farm data", home + "/farm data/"},
        {"/srv/a/../b", "/srv/b/"},
        {"   ", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(MainLogDirFromAnswer(c.answer), c.folder) << c.answer.toStdString();
}

// FindMainLogDir gets the settings and two callbacks. The first is asked with the folder currently
// proposed and returns the answer, or nullopt for a cancel. The second reports whether the program
// was stopped.
class MainLogDirTest : public ::testing::Test {
protected:
    TempDir dir;
    RegistryFile file{Q(dir.file("registry.reg"))};
    TIniReg settings{QStringLiteral("Settings"), file};
    // A null text stands for a cancelled question.
    QStringList answers;
    QStringList asked;
    // The stop callback turns true once this many questions have been asked; 1000 is never reached
    // by these tests.
    int stopAfter = 1000;

    std::optional<QString> Find() {
        return FindMainLogDir(
            settings,
            [this](const QString& current) -> std::optional<QString> {
                asked << current;
                // Running out of answers counts as a cancel, so a test that gives too few answers
                // ends instead of looping.
                if (answers.isEmpty()) return std::nullopt;
                QString a = answers.takeFirst();
                // Only a null QString cancels. An empty or blank but non-null text is passed on as
                // a real answer and refused as blank.
                if (a.isNull()) return std::nullopt;
                return a;
            },
            [this] { return asked.size() >= stopAfter; });
    }
};

TEST_F(MainLogDirTest, AnExistingFolderIsTakenWithoutAsking) {
    // The file is written only so that the logging folder exists. The stored value has no final
    // slash, and the result gains one.
    dir.Write("logging/x", "");
    settings.WriteString(QStringLiteral("MainLogDir"), Q(dir.path() + "logging"));
    EXPECT_EQ(Find(), Q(dir.path() + "logging/"));
    EXPECT_TRUE(asked.isEmpty());
}

TEST_F(MainLogDirTest, AMissingFolderIsAskedForUntilAUsableOneIsGiven) {
    RecordingScreen screen;
    const QString missing = Q(dir.path() + "gone/");
    settings.WriteString(QStringLiteral("MainLogDir"), missing);
    dir.Write("blocked", "a file");
    const QString blocked = Q(dir.file("blocked")) + QStringLiteral("/sub");
    const QString wanted = Q(dir.path() + "new/logging");
    answers = {blocked, QStringLiteral("  "), wanted};
    // Trace: the stored folder is missing, so it is proposed first. blocked/sub cannot be created
    // because blocked is a file, so a warning is shown and it is proposed again. "  " is blank, so
    // a second warning is shown. wanted is created and stored with a slash.
    EXPECT_EQ(Find(), wanted + u'/');
    // Not creatable, blank: each refused with the reason and asked again
    // with what was typed.
    EXPECT_EQ(asked, (QStringList{missing, blocked, QStringLiteral("  ")}));
    ASSERT_EQ(screen.messages.size(), 2);
    EXPECT_TRUE(screen.messages[0].startsWith(QStringLiteral("Cannot create folder ") + blocked)) << screen.messages[0].toStdString();
    EXPECT_TRUE(screen.messages[0].endsWith(QStringLiteral(": Not a directory"))) << screen.messages[0].toStdString();
    EXPECT_EQ(screen.messages[1], QStringLiteral("No folder was given for the Main Logging Directory"));
    EXPECT_EQ(screen.kinds, (QList<TScreen::MessageKind>{TScreen::MessageKind::Warning, TScreen::MessageKind::Warning}));
    EXPECT_TRUE(DirectoryExists(wanted));
    EXPECT_EQ(settings.ReadString(QStringLiteral("MainLogDir"), {}), wanted + u'/');
}

TEST_F(MainLogDirTest, CancelEndsTheQuestionWithNothingWritten) {
    RecordingScreen screen;
    const QByteArray before = ReadAll(Q(dir.file("registry.reg")));
    // A list holding one null text cancels the first question.
    answers = {QString()};
    EXPECT_EQ(Find(), std::nullopt);
    EXPECT_EQ(asked.size(), 1);  // asked once, not again
    EXPECT_TRUE(screen.messages.isEmpty());
    EXPECT_FALSE(settings.ValueExists(QStringLiteral("MainLogDir")));
    // The settings file keeps its exact bytes: a cancel writes nothing at all.
    EXPECT_EQ(ReadAll(Q(dir.file("registry.reg"))), before);
}

TEST_F(MainLogDirTest, TheDefaultIsUnderTheHomeFolderAndTheQuestionEndsWhenTheProgramIsStopped) {
    RecordingScreen screen;
    // With nothing stored, the first proposal is the default under home. Two blank answers are
    // refused, then the stop callback is true after two questions, so the third answer is never
    // used.
    stopAfter = 2;
    answers = {QStringLiteral(" "), QStringLiteral(" "), QStringLiteral(" ")};  // refused, refused, then stopped
    EXPECT_EQ(Find(), std::nullopt);
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[0], QDir::homePath() + QStringLiteral("/Faldmark/Data/"));
    EXPECT_FALSE(settings.ValueExists(QStringLiteral("MainLogDir")));
}

TEST(NewVersion, OnlyANewerVersionIsOfferedAndOlderOnesAreDeleted) {
    TempDir dir;
    const QString drop = Q(dir.path());
    // FindNewVersion looks in the folder for qkv plus a four-digit version plus .exe, compared
    // against the running version 1000. An empty folder gives an empty string.
    EXPECT_EQ(FindNewVersion(drop, 1000), QString());

    dir.Write("qkv0990.exe", "old");
    EXPECT_EQ(FindNewVersion(drop, 1000), QString());
    // A version below the running one is deleted and not offered.
    EXPECT_FALSE(FileExists(Q(dir.file("qkv0990.exe"))));

    dir.Write("QKV1000.EXE", "same");  // names from Windows, any case
    EXPECT_EQ(FindNewVersion(drop, 1000), QString());
    // An equal version is deleted too; only a strictly newer one is returned, and the name's case
    // does not matter.
    EXPECT_FALSE(FileExists(Q(dir.file("QKV1000.EXE"))));

    dir.Write("qkv1010.exe", "newer");
    EXPECT_EQ(FindNewVersion(drop, 1000), Q(dir.file("qkv1010.exe")));
    EXPECT_TRUE(FileExists(Q(dir.file("qkv1010.exe"))));
}

TEST(NewVersion, ANameWithoutAVersionNumberIsAConversionError) {
    TempDir dir;
    dir.Write("qkvnext.exe", "?");
    try {
        // A name with the right prefix but no number throws ConvertError, and the file is left in
        // place.
        FindNewVersion(Q(dir.path()), 1000);
        ADD_FAILURE() << "no error";
    } catch (const ConvertError& e) {
        EXPECT_EQ(e.Message(), Q(dir.file("qkvnext.exe")) +
                                   QStringLiteral(": 'next' is not a valid integer value (a new program's name is "
                                                  "\"qkv\", its four-digit version and \".exe\")"));
    }
    EXPECT_TRUE(FileExists(Q(dir.file("qkvnext.exe"))));
}
