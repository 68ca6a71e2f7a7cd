// The Add/Remove Sites window with the site selector's refresh, the I2S
// window with -2, the help window and the about window, in the real main
// window.
#include <QAction>
#include <QComboBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTextBrowser>
#include <QUrl>

#include "guifixture.h"
#include "logmgr/logmgr.h"
#include "platform/version.h"
#include "shell/aboutdlg.h"
#include "shell/helpwindow.h"
#include "sites/addsiteform.h"
#include "sites/i2sform.h"

using namespace faldmark;

namespace {

// Collects every item's text in row order, so a whole list can be checked with one EXPECT_EQ
// against a QStringList.
QStringList Texts(const QListWidget* list) {
    QStringList out;
    for (int row = 0; row < list->count(); ++row) out << list->item(row)->text();
    return out;
}

// Does for a combo box what Texts does for a list: every entry's text from index 0 on, used to
// read the site selector.
QStringList ComboTexts(const QComboBox* combo) {
    QStringList out;
    for (int i = 0; i < combo->count(); ++i) out << combo->itemText(i);
    return out;
}

// Makes each row whose text matches current in turn, so with duplicates the last match wins; if no
// row matches, the selection is left as it was.
void Select(QListWidget* list, const QString& text) {
    for (int row = 0; row < list->count(); ++row)
        if (list->item(row)->text() == text) list->setCurrentRow(row);
}

}  // namespace

// Adds only a file-writing helper to GuiTest; the tests use it to lay out site folders under
// logDir before the window starts.
class SiteManagementWindowTest : public GuiTest {
protected:
    // Creates the parent folders first, so nested paths such as "Cowshed/site.ini" can be written;
    // a failed open is recorded and returns from this helper only.
    void WriteFile(const QString& path, const QByteArray& text) {
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
};

TEST_F(SiteManagementWindowTest, SitesAreAddedAndRemovedAndTheSelectorFollows) {
    // Both folders hold a site.ini, yet only Cowshed is expected among the candidates; bin is left
    // out.
    WriteFile(logDir + "Cowshed/site.ini", "[Site]\nSiteID=5cow\n");
    WriteFile(logDir + "bin/site.ini", "[Site]\nSiteID=1bin\n");
    auto w = Start();
    ASSERT_TRUE(WaitStarted(*w));
    EXPECT_EQ(ComboTexts(w->Actions().SitesCombo), (QStringList{"Barn", "Shed"}));

    QStringList available, current, afterwards;
    bool changedBeforeClose = false;
    // The callback runs when the form opens modally at the trigger below; results are copied into
    // locals and checked after the form closes.
    WhenModal([&](QWidget* modal) {
        auto* form = qobject_cast<TAddSiteForm*>(modal);
        ASSERT_NE(form, nullptr);
        available = Texts(form->AddSiteListBox());
        current = Texts(form->SitesListBox());
        // Remove stays disabled until a registered site is selected.
        EXPECT_FALSE(form->findChild<QPushButton*>("RemoveSiteBtn")->isEnabled());
        // A candidate: registered with its SiteID.
        Select(form->AddSiteListBox(), "Cowshed");
        form->AddSiteBtnClick();
        // No candidate selected: the name of a new site is asked for.
        form->AddSiteListBox()->clearSelection();
        // Armed before the second Add click, because with no candidate selected that click opens
        // an input dialog that would otherwise block.
        WhenModal([](QWidget* box) {
            auto* input = qobject_cast<QInputDialog*>(box);
            ASSERT_NE(input, nullptr);
            EXPECT_EQ(input->windowTitle(), "New Site ID");
            EXPECT_EQ(input->textValue(), "SiteName");
            input->setTextValue("Pasture");
            input->accept();
        });
        form->AddSiteBtnClick();
        // Barn goes; its folder stays (it holds no site.ini, so it is no
        // candidate afterwards).
        Select(form->SitesListBox(), "Barn");
        EXPECT_TRUE(form->findChild<QPushButton*>("RemoveSiteBtn")->isEnabled());
        form->RemoveSiteBtnClick();
        afterwards = Texts(form->SitesListBox());
        // Read while the form is still open, before accept closes it.
        changedBeforeClose = form->Changed;
        form->accept();
    });
    // The checks below rely on this call returning only after the modal form has closed.
    w->Actions().AddRemoveSite1->trigger();

    EXPECT_EQ(available, QStringList{"Cowshed"});
    EXPECT_EQ(current, (QStringList{"Barn", "Shed"}));
    // Cowshed and Pasture are added and Barn is removed; the list is expected in alphabetical
    // order.
    EXPECT_EQ(afterwards, (QStringList{"Cowshed", "Pasture", "Shed"}));
    EXPECT_TRUE(changedBeforeClose);
    EXPECT_EQ(ComboTexts(w->Actions().SitesCombo), (QStringList{"Cowshed", "Pasture", "Shed"}));
    EXPECT_TRUE(QDir(logDir + "Barn").exists());
    QFile pasture(logDir + "Pasture/site.ini");
    ASSERT_TRUE(pasture.open(QIODevice::ReadOnly));
    // A site made from a typed name gets that name as its SiteID.
    EXPECT_EQ(pasture.readAll(), "[Site]\nSiteID=Pasture\n");
    // The registry entry for Cowshed keeps the SiteID read from its own file, 5cow, not its folder
    // name.
    EXPECT_EQ(TIniReg("Sites\\Cowshed").ReadString("SiteID", ""), "5cow");
    EXPECT_EQ(Settings().ReadString("SitesFolder", ""), logDir);
}

TEST_F(SiteManagementWindowTest, I2SIsOfferedWithMinus2AndDrawsOverTheSites) {
    {
        auto w = Start();
        ASSERT_TRUE(WaitStarted(*w));
        // Without -2 the I2S action is hidden; the window is destroyed at the end of this block,
        // so the next Start is a fresh one.
        EXPECT_FALSE(w->Actions().I2S1->isVisible());
    }
    QByteArray csv = "Date,Time,H1TEMP\n";
    // Writes 24 hourly rows for one day; hours are padded to two digits ("05:00") and H1TEMP rises
    // by 7, from 40 at hour 0 to 201 at hour 23.
    for (int hour = 0; hour < 24; ++hour) csv += QStringLiteral("2025-03-01,%1:00,%2\n").arg(hour, 2, 10, QLatin1Char('0')).arg(40 + hour * 7).toUtf8();
    WriteFile(logDir + "Shed/data.csv", csv);
    // Points the site's data source at the csv file written just above, so that Shed has data.
    WriteFile(logDir + "Shed/site.ini", "[Site]\nProcID=1\n[DataSources]\nDS1=,*.csv,,csv\n");
    auto w = Start({"-2"});
    ASSERT_TRUE(WaitStarted(*w));
    EXPECT_TRUE(w->Actions().I2S1->isVisible());

    QString site, numbers, caption;
    WhenModal([&](QWidget* modal) {
        auto* form = qobject_cast<TFrmI2S*>(modal);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->GoButton()->text(), "Go");
        form->ButtGoClick();
        site = form->SiteLabel()->text();
        numbers = form->NumbersLabel()->text();
        caption = form->GoButton()->text();
        form->reject();
    });
    w->Actions().I2S1->trigger();
    EXPECT_EQ(site, "Shed");
    // Six two-digit groups, each separated by a single space, for example "07 13 21 30 38 44".
    EXPECT_TRUE(QRegularExpression("^\\d\\d( \\d\\d){5}$").match(numbers).hasMatch()) << numbers.toStdString();
    // Rules out the plain ascending sequence.
    EXPECT_NE(numbers, "01 02 03 04 05 06");
    // The caption reads Go again once the run has finished.
    EXPECT_EQ(caption, "Go");
}

TEST_F(SiteManagementWindowTest, HelpOpensAtItsContextsAndOnItsIndex) {
    auto w = Start();
    ASSERT_TRUE(WaitStarted(*w));
    w->Actions().Contents1->trigger();
    THelpWindow* help = THelpWindow::Instance();
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isVisible());
    EXPECT_TRUE(help->Browser()->source().toLocalFile().endsWith("/help/index.html"));
    EXPECT_TRUE(help->Browser()->toPlainText().contains("Welcome to Faldmark"));

    // Context 18 is expected to open preferences.html at its "charts" anchor.
    ShowHelpContext(18);
    EXPECT_TRUE(help->Browser()->source().toLocalFile().endsWith("/help/preferences.html"));
    EXPECT_EQ(help->Browser()->source().fragment(), "charts");

    w->Actions().Index1->trigger();
    // The index is the second tab; typing "proxy" and pressing Return jumps to the "download"
    // anchor.
    EXPECT_EQ(help->Tabs()->currentIndex(), 1);
    QTest::keyClicks(help->IndexFinder(), "proxy");
    QTest::keyClick(help->IndexFinder(), Qt::Key_Return);
    EXPECT_EQ(help->Browser()->source().fragment(), "download");
    help->close();
}

TEST_F(SiteManagementWindowTest, AboutTellsTheVersionsAndTheLicences) {
    auto w = Start();
    ASSERT_TRUE(WaitStarted(*w));
    QString versions, licences, licencesHtml;
    WhenModal([&](QWidget* modal) {
        auto* about = qobject_cast<TAboutDlg*>(modal);
        ASSERT_NE(about, nullptr);
        versions = about->findChild<QLabel*>("VersionLabel")->text();
        licences = about->findChild<QTextBrowser*>("LicenceText")->toPlainText();
        licencesHtml = about->findChild<QTextBrowser*>("LicenceText")->toHtml();
        // Saves an image of the dialog as it is shown, before it closes.
        about->grab().save(QStringLiteral(SCREENSHOT_DIR "about.png"));
        about->accept();
    });
    w->Actions().About1->trigger();
    // The label has to name both the program's file version and the data-source library's version.
    EXPECT_TRUE(versions.contains(FALDMARK_FILE_VERSION)) << versions.toStdString();
    EXPECT_TRUE(versions.contains("Data-source library: " + TLogMgr::VersionStr())) << versions.toStdString();
    // Each of these names has to appear in the plain licence text.
    for (const char* name : {"Qt 6", "QCustomPlot", "libxml2", "Nettle", "GNU General Public License"})
        EXPECT_TRUE(licences.contains(name)) << name;

    // The licence pointer: a link to the copyright file installed beside the
    // program (share/doc/faldmark/ next to bin/, as the package lays it out),
    // which names the licence the box names.
    const QString copyright = TAboutDlg::CopyrightFile();
    EXPECT_TRUE(copyright.endsWith(QStringLiteral("/share/doc/faldmark/copyright"))) << copyright.toStdString();
    EXPECT_TRUE(licences.contains(copyright)) << licences.toStdString();
    EXPECT_TRUE(licencesHtml.contains(QUrl::fromLocalFile(copyright).toString(QUrl::FullyEncoded)))
        << licencesHtml.toStdString();
    QFile file(copyright);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << copyright.toStdString();
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(text.startsWith(QStringLiteral("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/")));
    EXPECT_TRUE(text.contains(QStringLiteral("Files: *\nCopyright: ")) && text.contains(QStringLiteral("\nLicense: GPL-3+\n")))
        << text.toStdString();
    EXPECT_TRUE(licences.contains(QStringLiteral("GNU General Public License, version 3 or (at your option) any later version")));
}
