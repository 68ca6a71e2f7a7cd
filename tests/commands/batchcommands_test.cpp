// The batch and model commands as the window runs them: the dates the batch
// dialogs accept, the batch rows after a define, update or delete, and
// model files chosen from the model folder.
#include <gtest/gtest.h>

#include <QFile>
#include <filesystem>
#include <fstream>

#include "airspace/daytime.h"
#include "airspace/reportswitches.h"
#include "commands/batchcommands.h"
#include "sitefixture.h"

using namespace faldmark;
using namespace faldmark::test;

namespace {

// Ten days from 1 January 2024; A is day + 1 all day, W 4 in every row.
void WriteData(SiteFixture& f) {
    f.WriteSiteIni("ReportCols=A,W_Sum\n", {"House 1 (H1)"},
                   "[Report Columns]\nA=@AVE(#A)[1,C,,,,AModel]\nW_Sum=@TOTAL(#W)[0,l,,,,Water]\n");
    f.WriteCsv({"H1A", "H1W"}, Day(2024, 1, 1), 96 * 10,
               [](size_t s, int r) -> std::string { return s == 1 ? "4" : std::to_string(r / 96 + 1); });
}

TAirspace& OpenHouse(SiteFixture& f) {
    WriteData(f);
    f.Open();
    TAirspace& a = f.Airspace();
    a.MakeCurrent();
    a.PresentReport();
    return a;
}

size_t LineCount(const QString& path) {
    std::ifstream in(path.toStdString());
    size_t n = 0;
    for (std::string line; std::getline(in, line);) ++n;
    return n;
}

TFormatSettings DayMonthYear() {
    TFormatSettings fs;
    fs.ShortDateFormat = QStringLiteral("dd/mm/yyyy");
    fs.DateSeparator = u'/';
    return fs;
}

}  // namespace

TEST(BatchDates, TheUsersFormatIsKeptAnIsoDateIsRewrittenAnythingElseRefused) {
    struct Case {
        const char* typed;
        const char* kept;  // null: refused
        const char* day;   // the date read, yyyy-mm-dd
    } cases[] = {
        {"01/03/2025", "01/03/2025", "2025-03-01"}, {"1/3/2025", "1/3/2025", "2025-03-01"},
        {"2025-03-01", "01/03/2025", "2025-03-01"}, {"2024-02-29", "29/02/2024", "2024-02-29"},
        {"2025-02-29", nullptr, nullptr},           {"31/02/2025", nullptr, nullptr},
        {"2025-13-01", nullptr, nullptr},           {"tomorrow", nullptr, nullptr},
        {"", nullptr, nullptr},
    };
    const TFormatSettings user = DayMonthYear();
    for (const Case& c : cases) {
        const QString typed = QString::fromLatin1(c.typed);
        const auto kept = CheckedBatchDate(typed, user);
        TDateTime day = 0;
        if (!c.kept) {
            EXPECT_FALSE(kept.has_value()) << c.typed;
            EXPECT_FALSE(ReadBatchDate(typed, user, day)) << c.typed;
            continue;
        }
        ASSERT_TRUE(kept.has_value()) << c.typed;
        EXPECT_EQ(*kept, QString::fromLatin1(c.kept)) << c.typed;
        ASSERT_TRUE(ReadBatchDate(typed, user, day)) << c.typed;
        EXPECT_EQ(rillog::FormatIsoDate(day), c.day) << c.typed;
    }
    // A format with month names does not read back: the date stays ISO.
    TFormatSettings names;
    names.ShortDateFormat = QStringLiteral("d mmm yyyy");
    names.DateSeparator = u' ';
    names.Locale = QLocale(QLocale::English);
    EXPECT_EQ(CheckedBatchDate(QStringLiteral("2025-03-01"), names), QStringLiteral("2025-03-01"));
    EXPECT_EQ(BatchDateText(Day(2025, 3, 1), names), QStringLiteral("2025-03-01"));
    EXPECT_EQ(BatchDateText(Day(2025, 3, 1), user), QStringLiteral("01/03/2025"));
    // With the ISO formats on screen an ISO date is the user's own.
    EXPECT_EQ(CheckedBatchDate(QStringLiteral("2025-03-01"), TFormatSettings()), QStringLiteral("2025-03-01"));
}

TEST(BatchCommands, DefiningShowsTheBatchRowsNewestFirstAndLeavesThemShown) {
    SiteFixture f;
    TAirspace& a = OpenHouse(f);
    ASSERT_FALSE(ReportSwitches().ShowBatches);
    ASSERT_TRUE(DefineBatchAndShowRows(a, Day(2024, 1, 5), Day(2024, 1, 7)));
    EXPECT_TRUE(ReportSwitches().ShowBatches);
    EXPECT_TRUE(f.site->SiteIni->ReadBool("House 1", "ShowBatches", false));
    ASSERT_EQ(a.Grid.BatchRows, 1);

    // Shown already: an older batch joins the rows, below the newer one,
    // and the rows stay (a second toggle would hide them).
    ASSERT_TRUE(DefineBatchAndShowRows(a, Day(2024, 1, 1), Day(2024, 1, 3)));
    EXPECT_TRUE(ReportSwitches().ShowBatches);
    EXPECT_TRUE(f.site->SiteIni->ReadBool("House 1", "ShowBatches", false));
    ASSERT_EQ(a.Grid.BatchRows, 2);
    EXPECT_EQ(a.Grid.Rows[6][0], "2024-01-05");
    EXPECT_EQ(a.Grid.Rows[7][0], "2024-01-01");
    EXPECT_EQ(a.Grid.Rows[7][1], "2.0 C");

    // Outside the data: the warning, and the rows as they were.
    EXPECT_FALSE(DefineBatchAndShowRows(a, Day(2024, 1, 8), Day(2024, 1, 20)));
    EXPECT_EQ(f.screen.messages.last(), "Batch dates must be within batch parameters");
    EXPECT_EQ(a.Grid.BatchRows, 2);
    EXPECT_TRUE(ReportSwitches().ShowBatches);
}

TEST(BatchCommands, UpdateAndDeleteActOnTheBatchOfTheRowChosen) {
    SiteFixture f;
    TAirspace& a = OpenHouse(f);
    ASSERT_TRUE(DefineBatchAndShowRows(a, Day(2024, 1, 1), Day(2024, 1, 3)));
    ASSERT_TRUE(DefineBatchAndShowRows(a, Day(2024, 1, 5), Day(2024, 1, 7)));
    const QString older = a.BatchFilePath(Day(2024, 1, 1)), newer = a.BatchFilePath(Day(2024, 1, 5));
    ASSERT_EQ(a.Batches[1]->Path, older);

    // Update computes the file again: a day cut off comes back.
    {
        QFile file(older);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QList<QByteArray> lines = file.readAll().split('\n');
        file.close();
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(lines.mid(0, 2).join('\n') + '\n');
    }
    ASSERT_EQ(LineCount(older), 2u);
    ASSERT_TRUE(UpdateBatchAt(a, 1));
    EXPECT_EQ(LineCount(older), 4u);
    EXPECT_EQ(a.Batches[0]->Path, newer);  // newest first again

    // No such row: nothing asked, nothing changed.
    EXPECT_FALSE(UpdateBatchAt(a, 2));
    EXPECT_FALSE(DeleteBatchAt(a, -1));
    EXPECT_TRUE(f.screen.questions.isEmpty());

    f.screen.answers = {TScreen::Answer::No};
    EXPECT_FALSE(DeleteBatchAt(a, 1));
    EXPECT_TRUE(QFile::exists(older));
    EXPECT_EQ(f.screen.questions.last(), "Delete batch commencing " + DateToStr(Day(2024, 1, 1), LocaleFormats()) + "?");
    f.screen.answers = {TScreen::Answer::Yes};
    ASSERT_TRUE(DeleteBatchAt(a, 1));
    EXPECT_FALSE(QFile::exists(older));
    EXPECT_TRUE(QFile::exists(newer));
    ASSERT_EQ(a.Grid.BatchRows, 1);
    EXPECT_EQ(a.Grid.Rows[6][0], "2024-01-05");
}

TEST(BatchCommands, TheBatchStartDialogOffersTheCurrentBatchsStart) {
    SiteFixture f;
    TAirspace& a = OpenHouse(f);
    a.ChangeBatchStart(Day(2024, 1, 4));
    EXPECT_EQ(CurrentBatchStartText(a, DayMonthYear()), "04/01/2024");
    EXPECT_EQ(f.site->UserIni->ReadInteger("House 1", "LiveBatchStart", 0), WholeDays(Day(2024, 1, 4)));
}

TEST(ModelCommands, ModelFilesOfTheFolderAreOfferedAndLoadedByName) {
    SiteFixture f;
    TAirspace& a = OpenHouse(f);
    EXPECT_TRUE(ModelFiles(*f.site).isEmpty());
    ASSERT_TRUE(a.DefineBatch(Day(2024, 1, 1), Day(2024, 1, 9)));
    const QString offered = OfferedModelPath(a, *a.Batches[0]);
    EXPECT_EQ(offered, f.site->ModelDir + "H12024-01-01.mdl");
    ASSERT_TRUE(a.SaveBatchAsModel(*a.Batches[0], offered));
    f.dir.Write("farm/mdldata/Old Flock.MDL", "Date,Time,AModel\n2024-01-01,00:00,20\n");
    f.dir.Write("farm/mdldata/notes.txt", "not a model\n");
    ASSERT_EQ(ModelFiles(*f.site), (QStringList{"H12024-01-01.mdl", "Old Flock.MDL"}));

    LoadModelFile(a, QStringLiteral("H12024-01-01.mdl"));
    EXPECT_TRUE(a.ModelLoaded);
    EXPECT_EQ(a.Views[0].ModelCells[1], (QStringList{"9.00", "384.00"}));
    // A name with a blank.
    LoadModelFile(a, QStringLiteral("Old Flock.MDL"));
    EXPECT_EQ(a.Views[0].ModelCells[1].value(0), "20.00");
}
