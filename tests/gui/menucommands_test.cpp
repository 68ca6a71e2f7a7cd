// The batch, model and outside-program commands on the demo farm in the
// real window, their dialogs and questions answered as a user does: what
// each writes on disk, shows in the report or hands to another program.
// House 1 shows the batch of its finished flock (2025-01-03 ...); the data
// end on 1 April 2025.
#include <QAction>
#include <QFileDialog>
#include <QFileInfo>
#include <QMainWindow>
#include <QMessageBox>
#include <QTabWidget>
#include <QToolBar>

#include "airspace/airspace.h"
#include "airspace/daytime.h"
#include "batchdialogs.h"
#include "commands/batchcommands.h"
#include "guifixture.h"
#include "platform/formats.h"
#include "platform/inifile.h"
#include "shell/mainactions.h"
#include "shell/reportgrid.h"
#include "sites/site.h"
#include "testfiles.h"
#include "util/datetime.h"

using namespace faldmark;

namespace {

TDateTime Day(int y, int m, int d) {
    TDateTime t = 0;
    rillog::EncodeDate(y, m, d, t);
    return t;
}

class MenuCommandsTest : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        farm = MakeDemoFarm();
    }
    std::unique_ptr<TForm1> StartOnHouse1() {
        auto w = Start();
        EXPECT_TRUE(WaitStarted(*w));
        w->PageControl1()->setCurrentWidget(w->AirspaceTab(0));
        Run(50);
        return w;
    }
    // Selects a row of the report grid (a report column of it) and lets the
    // idle update set the commands.
    static void SelectRow(TForm1& w, int row) {
        ASSERT_TRUE(w.ReportGrid()->SelectCell(1, row));
        Run(30);
    }
    // The row of the batch starting on that day, 0 when none shows it.
    static int BatchRow(TForm1& w, TDateTime start) {
        const TReportGridView* g = w.ReportGrid();
        const auto& batches = w.CurrentAirspace()->Batches;
        for (int i = 0; i < static_cast<int>(batches.size()); ++i) {
            const int row = g->ViewRows() + 1 + i;
            if (WholeDays(batches[static_cast<size_t>(i)]->Start) == WholeDays(start) && row < g->ReportRowCount())
                return row;
        }
        return 0;
    }
    // Answers the next question or message with that button; its text.
    static void Answer(QString& text, QMessageBox::StandardButton button) {
        WhenModal([&text, button](QWidget* m) {
            auto* box = qobject_cast<QMessageBox*>(m);
            ASSERT_NE(box, nullptr);
            text = box->text();
            box->button(button)->click();
        });
    }
    // A day as the window says it, and as its batch dialogs show it (the
    // user's format when it reads back).
    static QString UserDate(TDateTime day) { return DateToStr(day, LocaleFormats()); }
    static QString DialogDate(TDateTime day) { return BatchDateText(day, LocaleFormats()); }
    QString BatchFile(TDateTime start) const {
        return farm + QStringLiteral("batches/H1") + QString::number(WholeDays(start)) + QStringLiteral(".bch");
    }
    bool ShowBatchesStored() const {
        return TIniFile(farm + QStringLiteral("site.ini")).ReadBool(QStringLiteral("House 1"), QStringLiteral("ShowBatches"), false);
    }

    QString farm;
};

}  // namespace

TEST_F(MenuCommandsTest, DefineUpdateDeleteAndShowBatchesChangeTheBatchFilesAndRows) {
    auto w = StartOnHouse1();
    const TMainActions& a = w->Actions();
    TReportGridView* g = w->ReportGrid();
    ASSERT_EQ(g->ReportRowCount(), 7);  // headings, 5 views, the finished flock
    ASSERT_TRUE(a.NewBatch1->isEnabled());

    // Define Batch: an ISO date is rewritten in the user's format as the
    // edit is left; a date that is none keeps the dialog open.
    QString startShown, title;
    bool refusedKept = false;
    WhenModal([&](QWidget* m) {
        title = m->windowTitle();
        TypeDate(m, "edStart", QStringLiteral("2025-03-01"));
        TypeDate(m, "edEnd", QStringLiteral("soon"));
        startShown = m->findChild<QLineEdit*>(QStringLiteral("edStart"))->text();
        m->findChild<QPushButton*>(QStringLiteral("OKBtn"))->click();
        Run(30);
        auto* end = m->findChild<QLineEdit*>(QStringLiteral("edEnd"));
        refusedKept = m->isVisible() && end->hasFocus() && end->selectedText() == QStringLiteral("soon");
        end->setText(QStringLiteral("2025-03-10"));
        m->findChild<QPushButton*>(QStringLiteral("OKBtn"))->click();
    });
    a.NewBatch1->trigger();
    Run(30);
    EXPECT_EQ(title, QStringLiteral("Define a Batch"));
    EXPECT_EQ(startShown, DialogDate(Day(2025, 3, 1)));
    EXPECT_TRUE(refusedKept);
    const QString march = BatchFile(Day(2025, 3, 1));
    QStringList lines = FileLines(march);
    ASSERT_EQ(lines.size(), 11);  // the heading and ten days
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Date,Birds,Temp,"))) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("2025-03-01,")));
    EXPECT_TRUE(lines[10].startsWith(QStringLiteral("2025-03-10,")));
    // Shown newest first, above the finished flock.
    ASSERT_EQ(g->ReportRowCount(), 8);
    EXPECT_EQ(BatchRow(*w, Day(2025, 3, 1)), 6);
    EXPECT_EQ(BatchRow(*w, Day(2025, 1, 3)), 7);

    // Show Batches hides and shows the rows, and the setting follows.
    Run(30);
    ASSERT_TRUE(a.HistoricalBatch1->isVisible() && a.HistoricalBatch1->isEnabled());
    a.HistoricalBatch1->trigger();
    EXPECT_EQ(g->ReportRowCount(), 6);
    EXPECT_FALSE(ShowBatchesStored());
    Run(30);
    EXPECT_FALSE(a.HistoricalBatch1->isChecked());

    // Defined while hidden, a batch switches the rows on; the dialog kept
    // the dates of before.
    QString keptStart;
    WhenModal([&](QWidget* m) {
        keptStart = m->findChild<QLineEdit*>(QStringLiteral("edStart"))->text();
        TypeDate(m, "edStart", QStringLiteral("2025-03-20"));
        TypeDate(m, "edEnd", QStringLiteral("2025-03-24"));
        m->findChild<QPushButton*>(QStringLiteral("OKBtn"))->click();
    });
    a.NewBatch1->trigger();
    Run(30);
    EXPECT_EQ(keptStart, DialogDate(Day(2025, 3, 1)));
    EXPECT_TRUE(QFile::exists(BatchFile(Day(2025, 3, 20))));
    EXPECT_EQ(g->ReportRowCount(), 9);
    EXPECT_TRUE(ShowBatchesStored());

    // The batch commands want a batch row.
    SelectRow(*w, 2);
    for (QAction* c : {a.UpdateBatch1, a.Update1, a.DeleteBatch1, a.Delete1, a.SaveAsModel1})
        EXPECT_FALSE(c->isEnabled()) << c->text().toStdString();
    const int marchRow = BatchRow(*w, Day(2025, 3, 1));
    SelectRow(*w, marchRow);
    for (QAction* c : {a.UpdateBatch1, a.Update1, a.DeleteBatch1, a.Delete1, a.SaveAsModel1})
        EXPECT_TRUE(c->isEnabled()) << c->text().toStdString();
    EXPECT_FALSE(a.SetBatchStart1->isEnabled());

    // Update Batch computes the file again: days cut off come back.
    {
        QFile file(march);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write((lines.mid(0, 3).join(u'\n') + u'\n').toUtf8());
    }
    a.UpdateBatch1->trigger();
    EXPECT_EQ(FileLines(march), lines);

    // Delete (the pop-up's): the question, No keeps the file, Yes deletes it.
    SelectRow(*w, BatchRow(*w, Day(2025, 3, 1)));
    QString question;
    Answer(question, QMessageBox::No);
    a.Delete1->trigger();
    EXPECT_EQ(question, QStringLiteral("Delete batch commencing ") + UserDate(Day(2025, 3, 1)) + u'?');
    EXPECT_TRUE(QFile::exists(march));
    Answer(question, QMessageBox::Yes);
    a.DeleteBatch1->trigger();
    EXPECT_FALSE(QFile::exists(march));
    EXPECT_EQ(g->ReportRowCount(), 8);
    EXPECT_EQ(BatchRow(*w, Day(2025, 3, 1)), 0);
    EXPECT_TRUE(QFile::exists(BatchFile(Day(2025, 3, 20))));
}

TEST_F(MenuCommandsTest, TheBatchStartAndTheModelCommandsOfThePopUpMenu) {
    auto w = StartOnHouse1();
    const TMainActions& a = w->Actions();
    TAirspace& house = *w->CurrentAirspace();

    // Set Batch Start: only on the current flock's row; it offers the
    // flock's start and stores the new one.
    SelectRow(*w, 1);
    EXPECT_FALSE(a.SetBatchStart1->isEnabled());
    SelectRow(*w, 5);
    ASSERT_TRUE(a.SetBatchStart1->isEnabled());
    const QString offeredStart = DialogDate(house.Views[4].Start);
    QString offered, title;
    WhenModal([&](QWidget* m) {
        title = m->windowTitle();
        auto* edit = m->findChild<QLineEdit*>(QStringLiteral("edBatchStart"));
        offered = edit->text();
        TypeDate(m, "edBatchStart", QStringLiteral("2025-03-28"));
        m->findChild<QPushButton*>(QStringLiteral("OKBtn"))->click();
    });
    a.SetBatchStart1->trigger();
    Run(30);
    EXPECT_EQ(title, QStringLiteral("Edit Current Batch"));
    EXPECT_EQ(offered, offeredStart);
    EXPECT_EQ(TIniFile(farm + QStringLiteral("qkuser.ini")).ReadInteger(QStringLiteral("House 1"), QStringLiteral("LiveBatchStart"), 0),
              WholeDays(Day(2025, 3, 28)));
    EXPECT_EQ(house.Views[4].Start, Day(2025, 3, 28) + house.DayStart);
    // The 30-day view cut to the flock: 28 March ... 1 April.
    EXPECT_EQ(w->ReportGrid()->Cell(0, 4), QStringLiteral("5"));

    // Model Data: the folder's model files; Cancel loads nothing.
    SelectRow(*w, 1);
    ASSERT_TRUE(a.ModelData1->isEnabled());
    QStringList files;
    WhenModal([&](QWidget* m) {
        auto* dialog = qobject_cast<TImportModelDlg*>(m);
        ASSERT_NE(dialog, nullptr);
        title = m->windowTitle();
        files = ListItems(dialog->FileListBox1);
        m->findChild<QPushButton*>(QStringLiteral("CancelBtn"))->click();
    });
    a.ModelData1->trigger();
    EXPECT_EQ(title, QStringLiteral("Import Model Data"));
    EXPECT_EQ(files, (QStringList{"broiler-targets.mdl", "H12025-01-03.mdl"}));
    EXPECT_FALSE(house.ModelLoaded);
    // OK with no file chosen is Cancel.
    WhenModal([](QWidget* m) { m->findChild<QPushButton*>(QStringLiteral("OKBtn"))->click(); });
    a.ModelData1->trigger();
    EXPECT_FALSE(house.ModelLoaded);
    WhenModal([](QWidget* m) { ChooseModelFile(qobject_cast<TImportModelDlg*>(m), QStringLiteral("broiler-targets.mdl")); });
    a.ModelData1->trigger();
    Run(30);
    ASSERT_TRUE(house.ModelLoaded);
    EXPECT_FALSE(house.Views[4].ModelCells[TReportDI::kModelValue].join(QString()).isEmpty());
    EXPECT_TRUE(w->ReportGrid()->ShowModel());
    // Show Model Data switches the model values off and on.
    ASSERT_TRUE(a.ShowModelData1->isEnabled());
    a.ShowModelData1->trigger();
    EXPECT_FALSE(w->ReportGrid()->ShowModel());
    a.ShowModelData1->trigger();
    EXPECT_TRUE(w->ReportGrid()->ShowModel());

    // Save As Model: offered in the model folder under the code and the
    // batch's start; written where the user says.
    SelectRow(*w, BatchRow(*w, Day(2025, 1, 3)));
    ASSERT_TRUE(a.SaveAsModel1->isEnabled());
    const QString chosen = farm + QStringLiteral("mdldata/finished-flock");
    QString offeredFile;
    WhenModal([&](QWidget* m) {
        auto* dialog = qobject_cast<QFileDialog*>(m);
        if (!dialog) return;
        offeredFile = dialog->selectedFiles().value(0);
        // The name typed as a user does.  The dialog may still be reading
        // its folder and take the offered name (which exists: its question
        // is answered No) or stay open: the name is given again until it
        // closes, and after a few seconds it is cancelled rather than left
        // open.
        auto* retry = new QTimer(dialog);
        int tries = 0;
        QObject::connect(retry, &QTimer::timeout, dialog, [dialog, retry, chosen, tries]() mutable {
            if (auto* question = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                question->button(QMessageBox::No)->click();
                return;
            }
            if (!dialog->isVisible()) return retry->stop();
            if (++tries > 100) return static_cast<QDialog*>(dialog)->reject();
            if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                name->setText(QFileInfo(chosen).fileName());
            static_cast<QDialog*>(dialog)->accept();
        });
        retry->start(50);
    });
    a.SaveAsModel1->trigger();
    EXPECT_EQ(QFileInfo(offeredFile).fileName(), QStringLiteral("H12025-01-03.mdl"));
    EXPECT_EQ(QFileInfo(offeredFile).absolutePath() + u'/', QFileInfo(farm + QStringLiteral("mdldata/")).absoluteFilePath());
    const QStringList model = FileLines(chosen + QStringLiteral(".mdl"));  // the extension added
    ASSERT_GT(model.size(), 30);
    EXPECT_TRUE(model[0].startsWith(QStringLiteral("Date,Time,"))) << model[0].toStdString();
    EXPECT_TRUE(model[1].startsWith(QStringLiteral("2025-01-03,00:00,"))) << model[1].toStdString();
}

TEST_F(MenuCommandsTest, ModelDataSaysSoWhenTheSiteHasNoModelFile) {
    for (const QString& name : QDir(farm + QStringLiteral("mdldata")).entryList(QDir::Files))
        QFile::remove(farm + QStringLiteral("mdldata/") + name);
    auto w = StartOnHouse1();
    SelectRow(*w, 1);
    QString message;
    Answer(message, QMessageBox::Ok);
    w->Actions().ModelData1->trigger();
    EXPECT_EQ(message, QStringLiteral("No model data is available for this site"));
    EXPECT_FALSE(w->CurrentAirspace()->ModelLoaded);
}

TEST_F(MenuCommandsTest, SiteIniTheLanProgramAndTheCsvEditorAreHandedTheSite) {
    // Stand-ins for the programs: each writes its arguments to a file.
    const QString bin = QString::fromStdString(dir.path()) + QStringLiteral("bin/");
    QDir().mkpath(bin);
    const auto script = [&](const QString& name) {
        QFile file(bin + name);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > \"%1.args.tmp\"\nmv \"%1.args.tmp\" \"%1.args\"\n")
                       .arg(bin + name)
                       .toUtf8());
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    };
    script(QStringLiteral("wendal"));
    script(QStringLiteral("localc"));
    script(QStringLiteral("xdg-open"));  // the desktop's launcher
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", bin.toUtf8() + ':' + path);
    Settings().WriteString(QStringLiteral("WendalExe"), bin + QStringLiteral("wendal"));
    Settings().WriteInteger(QStringLiteral("Diag"), 2);

    auto w = Start();
    EXPECT_TRUE(WaitStarted(*w));
    Run(30);
    const TMainActions& a = w->Actions();
    const auto args = [&](const QString& name) {
        const QString file = bin + name + QStringLiteral(".args");
        EXPECT_TRUE(RunUntil([&] { return QFile::exists(file); }, 5000)) << name.toStdString();
        return FileLines(file);
    };

    // Edit Site.ini: the site's site.ini to the desktop's editor.
    ASSERT_TRUE(a.Editsiteini1->isVisible() && a.Editsiteini1->isEnabled());
    a.Editsiteini1->trigger();
    EXPECT_EQ(args(QStringLiteral("xdg-open")), QStringList{w->Site()->Folder + QStringLiteral("site.ini")});

    // Run Wendal: the site file, after -X as Diag asks, as one argument.
    ASSERT_TRUE(a.RunWendal981->isVisible() && a.RunWendal981->isEnabled());
    a.RunWendal981->trigger();
    EXPECT_EQ(args(QStringLiteral("wendal")), (QStringList{"-X", w->Site()->Folder + QStringLiteral("1dmo.ste")}));

    // CSV Editor: localc from the PATH, on the site's folder.
    ASSERT_TRUE(a.ToolsCSVEd->isEnabled());
    a.ToolsCSVEd->trigger();
    EXPECT_EQ(args(QStringLiteral("localc")), QStringList{w->Site()->Folder});

    // Reset Toolbars: a bar the user hid and moved comes back where it was
    // designed.
    w->addToolBar(Qt::LeftToolBarArea, a.SiteBar);
    a.SiteBar->hide();
    a.ResetToolbars1->trigger();
    EXPECT_EQ(w->toolBarArea(a.SiteBar), Qt::TopToolBarArea);
    EXPECT_FALSE(a.SiteBar->isHidden());

    qputenv("PATH", path);
}
