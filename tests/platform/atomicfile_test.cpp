// One rule for every writer: whole files, links kept or replaced by where the
// name came from, devices written directly, one file per name in a site folder.
#include "platform/atomicfile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "platform/error.h"
#include "qtprint.h"

using namespace faldmark;

namespace {

// An unopenable file reads as "<missing>" rather than as empty, so a missing file can never match
// an expected empty content.
QByteArray Read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// QFile opened WriteOnly truncates an existing file, so Put always leaves exactly these bytes. A
// failed ASSERT_TRUE here returns from Put only, not from the calling test.
void Put(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Hidden and system entries are included, so a leftover temporary cannot escape the check. Sorting
// by name lets results be compared with fixed lists.
QStringList Entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

}  // namespace

// Each case plants a link site/a.qkd pointing at a file outside the folder. The user and site
// rules write through the link and keep it. The server rule replaces the link with a regular file,
// so the outside file keeps "old".
TEST(AtomicFile, LinksAreFollowedForUserFilesAndReplacedForServerNames) {
    struct Case {
        const char* what;
        WriteRule rule;
        bool linkStays;
    } cases[] = {
        {"user file", WriteRule::UserFile(), true},
        {"site file", WriteRule::SiteFile(), true},
        {"server name", WriteRule::FromServer(), false},
    };
    for (const Case& c : cases) {
        QTemporaryDir tmp;
        const QString site = tmp.path() + "/site", outside = tmp.path() + "/outside";
        QDir().mkpath(site);
        QDir().mkpath(outside);
        Put(outside + "/victim.qkd", "old");
        // The relative target resolves from the link's own folder, site/, so it lands on
        // outside/victim.qkd.
        ASSERT_EQ(::symlink("../outside/victim.qkd", QFile::encodeName(site + "/a.qkd").constData()), 0);

        WriteFileAtomically(site + "/a.qkd", "new", c.rule);

        EXPECT_EQ(QFileInfo(site + "/a.qkd").isSymLink(), c.linkStays) << c.what;
        EXPECT_EQ(Read(site + "/a.qkd"), "new") << c.what;
        EXPECT_EQ(Read(outside + "/victim.qkd"), c.linkStays ? "new" : "old") << c.what;
        // The listing must hold only the victim, so any temporary made beside the followed target
        // has to be gone after the write.
        EXPECT_EQ(Entries(outside), QStringList{"victim.qkd"}) << c.what << ": no temporary file left";
    }
}

// The link's folder exists but its target file does not. The default rule still keeps the link and
// creates the target at dotfiles/registry.reg.
TEST(AtomicFile, ADanglingLinkGetsItsTargetMade) {
    QTemporaryDir tmp;
    ASSERT_EQ(::symlink("dotfiles/registry.reg", QFile::encodeName(tmp.path() + "/registry.reg").constData()), 0);
    QDir().mkpath(tmp.path() + "/dotfiles");
    WriteFileAtomically(tmp.path() + "/registry.reg", "x");
    EXPECT_TRUE(QFileInfo(tmp.path() + "/registry.reg").isSymLink());
    EXPECT_EQ(Read(tmp.path() + "/dotfiles/registry.reg"), "x");
}

// a and b point at each other. The write must throw Error before creating anything, so the folder
// still lists only the two links.
TEST(AtomicFile, ALoopOfLinksIsAnErrorAndNothingIsWritten) {
    QTemporaryDir tmp;
    ASSERT_EQ(::symlink("b", QFile::encodeName(tmp.path() + "/a").constData()), 0);
    ASSERT_EQ(::symlink("a", QFile::encodeName(tmp.path() + "/b").constData()), 0);
    EXPECT_THROW(WriteFileAtomically(tmp.path() + "/a", "x"), Error);
    EXPECT_EQ(Entries(tmp.path()), (QStringList{"a", "b"}));
}

// Character devices get the bytes written straight to them. On /dev/full the system's no-space
// error text is carried into the Error message after the path.
TEST(AtomicFile, DevicesAreWrittenDirectlyAndAFullDiskSaysSo) {
    WriteFileAtomically("/dev/null", "nothing");  // no temporary file beside /dev/null, no rename over it
    EXPECT_TRUE(QFileInfo("/dev/null").exists());
    try {
        WriteFileAtomically("/dev/full", "x");
        FAIL() << "a full device accepted the write";
    } catch (const Error& e) {
        EXPECT_EQ(e.Message(), "Cannot write /dev/full: No space left on device");
    }
}

// In a site folder (SiteFile, FromServer), writing a name that differs only in case updates the
// file already there and keeps its spelling. Where two case variants already exist, only the
// listed one survives. With UserFile the names stay distinct files.
TEST(AtomicFile, OneFilePerNameWhateverItsCaseInASiteFolder) {
    struct Case {
        // Files created with "old" before the write; after lists the whole folder afterwards.
        QStringList before;
        const char* written;
        WriteRule rule;
        QStringList after;
        // The one name expected to hold "new" after the write.
        const char* holdsNew;
    } cases[] = {
        {{"H145302.bch"}, "h145302.bch", WriteRule::FromServer(), {"H145302.bch"}, "H145302.bch"},
        {{"h146309.bch"}, "H146309.bch", WriteRule::SiteFile(), {"h146309.bch"}, "h146309.bch"},
        {{"H1.bch", "h1.bch"}, "h1.bch", WriteRule::SiteFile(), {"h1.bch"}, "h1.bch"},
        {{"Weights-2026-10.csv", "weights-2026-10.CSV"}, "weights-2026-10.csv", WriteRule::FromServer(),
         {"Weights-2026-10.csv"}, "Weights-2026-10.csv"},
        // Outside a site folder names differing in case are different files.
        {{"Report.csv"}, "report.csv", WriteRule::UserFile(), {"Report.csv", "report.csv"}, "report.csv"},
    };
    for (const Case& c : cases) {
        QTemporaryDir tmp;
        for (const QString& name : c.before) Put(tmp.path() + '/' + name, "old");
        WriteFileAtomically(tmp.path() + '/' + c.written, "new", c.rule);
        EXPECT_EQ(Entries(tmp.path()), c.after) << c.written;
        EXPECT_EQ(Read(tmp.path() + '/' + c.holdsNew), "new") << c.written;
    }
}

// The writer is destroyed without Commit. The target keeps "old" and the working file, which
// exists while writing and differs from the target, is removed.
TEST(AtomicFile, ADiscardedWriterLeavesTheOldFileAndNoTemporary) {
    QTemporaryDir tmp;
    const QString path = tmp.path() + "/export.csv";
    Put(path, "old");
    {
        AtomicWriter w(path);
        w.Write("half of a new f");
        EXPECT_TRUE(QFileInfo::exists(w.WorkingPath()));
        EXPECT_NE(w.WorkingPath(), path);
    }
    EXPECT_EQ(Read(path), "old");
    EXPECT_EQ(Entries(tmp.path()), QStringList{"export.csv"});
}

// Another writer fills the working file by its path. The target appears only on Commit, with no
// working file left beside it.
TEST(AtomicFile, AWriterByPathLandsOnCommit) {
    QTemporaryDir tmp;
    const QString path = tmp.path() + "/print.pdf";
    AtomicWriter w(path);
    Put(w.WorkingPath(), "%PDF-1.4 ... %%EOF");  // as a printer writes its file by name
    EXPECT_FALSE(QFileInfo::exists(path));
    w.Commit();
    EXPECT_EQ(Read(path), "%PDF-1.4 ... %%EOF");
    EXPECT_EQ(Entries(tmp.path()), QStringList{"print.pdf"});
}

// A mode given on creation is applied (0600). A later write without a mode keeps the file's
// current 0640. Masking with 07777 drops the file-type bits before comparing.
TEST(AtomicFile, ModesAreKeptOrGiven) {
    QTemporaryDir tmp;
    const QString path = tmp.path() + "/registry.reg";
    const QByteArray native = QFile::encodeName(path);
    struct stat st;
    WriteFileAtomically(path, "a", 0600);
    ASSERT_EQ(::stat(native.constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    ::chmod(native.constData(), 0640);
    WriteFileAtomically(path, "b");
    ASSERT_EQ(::stat(native.constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// Only files starting with AtomicTempPrefix(path) for this target are removed. A look-alike
// temporary of another name and the target itself stay.
TEST(AtomicFile, AbandonedTemporariesAreRemoved) {
    QTemporaryDir tmp;
    const QString path = tmp.path() + "/site.ini";
    Put(path, "keep");
    Put(AtomicTempPrefix(path) + "Ab12Cd", "stale");
    Put(tmp.path() + "/other.ini.tmp-Ab12Cd", "not ours");
    RemoveAbandonedTemps(path);
    EXPECT_EQ(Entries(tmp.path()), (QStringList{"other.ini.tmp-Ab12Cd", "site.ini"}));
}

// With rule.sync off each write skips its own sync, and one SyncFileSystem on the folder follows
// the batch. The files must still be complete and in place with no temporaries.
TEST(AtomicFile, WritersOfManyFilesSyncTheirFileSystemOnce) {
    QTemporaryDir dir;
    const QString folder = dir.path() + QStringLiteral("/site/");
    QDir().mkpath(folder);
    WriteRule rule = WriteRule::FromServer();
    rule.sync = false;
    for (int i = 0; i < 3; ++i)
        WriteFileAtomically(folder + QStringLiteral("f%1.qkd").arg(i), QByteArray("day ") + QByteArray::number(i), rule);
    SyncFileSystem(folder);
    // Whole and in place, no temporary left.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden),
              (QStringList{QStringLiteral("f0.qkd"), QStringLiteral("f1.qkd"), QStringLiteral("f2.qkd")}));
    QFile f(folder + QStringLiteral("f2.qkd"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("day 2"));
    // Syncing a path that does not exist throws Error carrying the system's error text after the
    // path.
    try {
        SyncFileSystem(folder + QStringLiteral("missing"));
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("missing: No such file or directory"))) << e.Message().toStdString();
    }
}
