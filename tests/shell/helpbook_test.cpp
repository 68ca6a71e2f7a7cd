// The help book: every help context a window opens, every entry of the
// contents and the index, and every link between its pages lands on a page
// and anchor that exist; and the book is found beside the program and under
// the install prefix.
#include "shell/helpbook.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include "platform/folders.h"
#include "tempdir.h"
#include "testfiles.h"

using namespace faldmark;

namespace {

const QString kSourceBook = QStringLiteral(HELP_SOURCE_DIR "/");

QString PageText(const QString& folder, const QString& page) {
    QFile file(folder + page);
    if (!file.open(QIODevice::ReadOnly)) return QString();
    return QString::fromUtf8(file.readAll());
}

// Why a target does not land: "" when it does.
QString Problem(const QString& folder, const QString& target) {
    const qsizetype hash = target.indexOf(u'#');
    const QString page = hash < 0 ? target : target.left(hash);
    const QString text = PageText(folder, page);
    if (text.isEmpty()) return QStringLiteral("no page ") + page;
    if (hash < 0) return QString();
    const QString anchor = target.mid(hash + 1);
    if (!text.contains(QStringLiteral("name=\"%1\"").arg(anchor)) && !text.contains(QStringLiteral("id=\"%1\"").arg(anchor)))
        return QStringLiteral("no anchor %1 in %2").arg(anchor, page);
    return QString();
}

}  // namespace

TEST(HelpBook, EveryContextTheWindowsOpenHasItsOwnPage) {
    const THelpBook book(kSourceBook);
    ASSERT_TRUE(book.IsValid());
    const struct {
        int context;
        QString page;
    } cases[] = {
        {THelpBook::kContents, "index.html"},
        {THelpBook::kCharts, "charts.html"},
        {THelpBook::kPreferences, "preferences.html"},
        {THelpBook::kMainLogDir, "preferences.html#general"},
        {THelpBook::kProperties, "properties.html"},
        {THelpBook::kBatchStart, "batches.html#batchstart"},
        {THelpBook::kPreferencesGeneral, "preferences.html#general"},
        {THelpBook::kPreferencesCharts, "preferences.html#charts"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.context);
        EXPECT_EQ(book.TargetOf(c.context), c.page);
        EXPECT_EQ(Problem(book.Folder(), book.TargetOf(c.context)), "");
    }
    // A context the book does not know opens the contents.
    EXPECT_EQ(book.TargetOf(4711), "index.html");
    const QUrl url = book.UrlOf("preferences.html#charts");
    EXPECT_EQ(url.toLocalFile(), kSourceBook + "preferences.html");
    EXPECT_EQ(url.fragment(), "charts");
}

TEST(HelpBook, ContentsIndexAndLinksAllLand) {
    const THelpBook book(kSourceBook);
    ASSERT_FALSE(book.Contents().isEmpty());
    ASSERT_GT(book.Index().size(), 40);
    QSet<QString> pages;
    for (const THelpEntry& entry : book.Contents()) {
        EXPECT_EQ(Problem(book.Folder(), entry.Target), "") << entry.Title.toStdString();
        pages.insert(entry.Target);
    }
    for (const THelpEntry& entry : book.Index())
        EXPECT_EQ(Problem(book.Folder(), entry.Target), "") << entry.Title.toStdString();
    // The index reads in alphabetical order.
    for (qsizetype i = 1; i < book.Index().size(); ++i)
        EXPECT_LE(book.Index()[i - 1].Title.compare(book.Index()[i].Title, Qt::CaseInsensitive), 0);

    // Every page of the folder is in the contents, and its links land.
    const QRegularExpression link(QStringLiteral("href=\"([^\"]+)\""));
    for (const QString& page : QDir(kSourceBook).entryList({QStringLiteral("*.html")})) {
        SCOPED_TRACE(page.toStdString());
        EXPECT_TRUE(pages.contains(page));
        const QString text = PageText(kSourceBook, page);
        EXPECT_TRUE(text.contains(QStringLiteral("<title>")));
        for (auto it = link.globalMatch(text); it.hasNext();) {
            QString target = it.next().captured(1);
            if (target.startsWith(QStringLiteral("http"))) continue;
            if (target.startsWith(u'#')) target = page + target;
            EXPECT_EQ(Problem(kSourceBook, target), "") << target.toStdString();
        }
    }
}

TEST(HelpBook, TheBookIsFoundBesideTheProgramOrUnderTheInstallPrefix) {
    TempDir dir;
    dir.Write("build/bin/help/help.ini", "[Contexts]\n1=index.html\n");
    dir.Write("usr/bin/placeholder", "");
    dir.Write("usr/share/faldmark/help/help.ini", "[Contexts]\n1=index.html\n");
    dir.Write("bare/bin/placeholder", "");
    EXPECT_EQ(THelpBook::FindFolder(Q(dir.path() + "build/bin")), Q(dir.path() + "build/bin/help/"));
    EXPECT_EQ(THelpBook::FindFolder(Q(dir.path() + "usr/bin/")), Q(dir.path() + "usr/share/faldmark/help/"));
    EXPECT_EQ(THelpBook::FindFolder(Q(dir.path() + "bare/bin/")), "");
    EXPECT_FALSE(THelpBook(QString()).IsValid());
    // The build puts the book beside the programs it builds.
    const THelpBook built = THelpBook::Installed();
    ASSERT_TRUE(built.IsValid()) << ProgramFolder().toStdString();
    EXPECT_EQ(built.Contents().size(), THelpBook(kSourceBook).Contents().size());
    for (const QString& page : QDir(kSourceBook).entryList({QStringLiteral("*.html"), QStringLiteral("*.css")}))
        EXPECT_TRUE(QFile::exists(built.Folder() + page)) << page.toStdString();
}
