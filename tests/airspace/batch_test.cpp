// Batches: batch files written from the daily evaluation and read back as
// batch rows, deleting with a question, showing the rows, and model files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "airspace/daytime.h"
#include "airspace/reportswitches.h"
#include "logmgr/logmgr.h"
#include "sitefixture.h"

using namespace faldmark;
using namespace faldmark::test;

namespace {

// Ten days from 1 January 2024; A is day + 1 all day, W 4 in every row.
void WriteData(SiteFixture& f, const std::string& siteLines = "ReportCols=A,W_Sum,P\n",
               const std::vector<std::string>& airspaces = {"House 1 (H1)", "House 2 (H2)"}) {
    f.WriteSiteIni(siteLines, airspaces,
                   "[Report Columns]\nA=@AVE(#A)[1,C,,,,AModel]\nW_Sum=@TOTAL(#W)[0,l,,,,Water]\nP=@LAST(#P)[0]\n");
    f.WriteCsv({"H1A", "H1W", "H1P", "H2A", "H14A"}, Day(2024, 1, 1), 96 * 10, [](size_t s, int r) -> std::string {
        return s == 1 ? "4" : s == 2 ? "50" : std::to_string(r / 96 + 1);
    });
}

std::vector<std::string> Lines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::string H1File(TDateTime start) { return "H1" + std::to_string(WholeDays(start)) + ".bch"; }

}  // namespace

TEST(Batch, DefiningWritesOneLinePerDayWhateverTheDayStart) {
    SiteFixture f;
    WriteData(f, "SetStart=06:00\nReportCols=A,W_Sum,P\n");
    f.Open();
    TAirspace& a = f.Airspace();
    a.MakeCurrent();
    ASSERT_TRUE(a.DefineBatch(Day(2024, 1, 1), Day(2024, 1, 3)));
    const std::string file = f.Folder() + "batches/" + H1File(Day(2024, 1, 1));
    EXPECT_EQ(file, a.BatchFilePath(Day(2024, 1, 1)).toStdString());
    EXPECT_EQ(H1File(Day(2024, 1, 1)), "H145292.bch");
    // Days from 06:00: a quarter of each day is already the next one's A.
    EXPECT_EQ(Lines(file), (std::vector<std::string>{"Date,A,W,P", "2024-01-01,1.25,384.00,50.00",
                                                     "2024-01-02,2.25,384.00,50.00", "2024-01-03,3.25,384.00,50.00"}));
    EXPECT_EQ(f.screen.busy.count("Loading Data..."), 1);
    ASSERT_EQ(a.Batches.size(), 1u);
    const TBatch& b = *a.Batches[0];
    EXPECT_EQ(b.Start, Day(2024, 1, 1));
    EXPECT_EQ(b.End, Day(2024, 1, 3));
    EXPECT_EQ(b.Cells, (QStringList{"2024-01-01", "2.3 C", "384 l", "50 "}));
    for (const auto& item : a.ReportItems) EXPECT_TRUE(item->BatchValues.empty());

    // The same start again: the file is replaced.
    ASSERT_TRUE(a.UpdateBatch(TBatch{Day(2024, 1, 1), Day(2024, 1, 2), {}, {}}));
    EXPECT_EQ(Lines(file).size(), 3u);
    ASSERT_EQ(a.Batches.size(), 1u);
    EXPECT_EQ(a.Batches[0]->End, Day(2024, 1, 2));

    // Outside the data, or ending before it starts: a warning, no file.
    f.screen.messages.clear();
    EXPECT_FALSE(a.DefineBatch(Day(2023, 12, 31), Day(2024, 1, 3)));
    EXPECT_FALSE(a.DefineBatch(Day(2024, 1, 5), Day(2024, 1, 11)));
    EXPECT_FALSE(a.DefineBatch(Day(2024, 1, 5), Day(2024, 1, 4)));
    EXPECT_EQ(f.screen.messages, QStringList(3, "Batch dates must be within batch parameters"));
    EXPECT_EQ(f.screen.kinds.last(), TScreen::MessageKind::Warning);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(f.Folder() + "batches"), {}), 1);
}

TEST(Batch, LoadingReadsTheAirspacesFilesOnly) {
    SiteFixture f;
    WriteData(f, "ReportCols=A,W_Sum,P\n", {"House 1 (H1)", "House 2 (H2)", "House 14 (H14)"});
    const std::string dir = "farm/batches/";
    // A column added after the file was written shows an empty cell; a value
    // that is no number is left out of the mean; a column without numbers
    // has no mean.
    f.dir.Write(dir + H1File(Day(2024, 2, 1)), "Date,P,A\n2024-02-01,\"x\",1\n2024-02-02,\"\",2\n2024-02-05,,x\n");
    f.dir.Write(dir + H1File(Day(2024, 3, 1)), "Date,A\n2024-03-01,7\n");
    f.dir.Write(dir + H1File(Day(2024, 4, 1)), "Date,A\n");  // no day: not a batch
    // House 14's files also begin with "H1", and House 1's with "H14": each
    // file is the airspace's whose code and first day name it.  A renamed
    // file is House 1's all the same.
    f.dir.Write(dir + "H14" + std::to_string(WholeDays(Day(2024, 5, 1))) + ".bch", "Date,A\n2024-05-01,9\n");
    f.dir.Write(dir + "H14old.bch", "Date,A\n2024-05-05,10\n");
    f.dir.Write(dir + "H1old.bch", "Date,A\n2024-01-05,3\n2024-01-06,4\n");
    f.dir.Write(dir + "h2" + std::to_string(WholeDays(Day(2024, 6, 1))) + ".BCH", "Date,A\n2024-06-01,5\n");
    f.Open();

    TAirspace& a = f.Airspace();
    a.MakeCurrent();
    a.PresentReport();
    ASSERT_EQ(a.Batches.size(), 3u);
    // Newest first.
    EXPECT_EQ(a.Batches[0]->Start, Day(2024, 3, 1));
    EXPECT_EQ(a.Batches[0]->Cells, (QStringList{"2024-03-01", "7.0 C", "", ""}));
    EXPECT_EQ(a.Batches[1]->End, Day(2024, 2, 5));
    EXPECT_EQ(a.Batches[1]->Cells, (QStringList{"2024-02-01", "1.5 C", "", "N/A"}));
    EXPECT_EQ(a.ReportItems[0]->WidestText, "1.5 C");  // the first of the longest
    EXPECT_EQ(a.Batches[2]->Cells, (QStringList{"2024-01-05", "3.5 C", "", ""}));
    EXPECT_EQ(a.Batches[2]->Path.toStdString(), f.Folder() + "batches/H1old.bch");

    TAirspace& h2 = f.Airspace(1);
    h2.PresentReport();
    ASSERT_EQ(h2.Batches.size(), 1u);
    EXPECT_EQ(h2.Batches[0]->Cells[1], "5.0 C");
    TAirspace& h14 = f.Airspace(2);
    h14.PresentReport();
    ASSERT_EQ(h14.Batches.size(), 2u);
    EXPECT_EQ(h14.Batches[0]->Cells[1], "10.0 C");
    EXPECT_EQ(h14.Batches[1]->Cells[1], "9.0 C");
}

TEST(Batch, DeletingAsksAndShowingTheRowsIsKeptPerAirspace) {
    SiteFixture f;
    WriteData(f);
    f.Open();
    TAirspace& a = f.Airspace();
    a.MakeCurrent();
    a.PresentReport();
    ASSERT_TRUE(a.DefineBatch(Day(2024, 1, 2), Day(2024, 1, 4)));
    ASSERT_TRUE(a.DefineBatch(Day(2024, 1, 6), Day(2024, 1, 8)));
    ASSERT_EQ(a.Batches.size(), 2u);

    // Hidden until shown: then the rows follow the views.
    EXPECT_EQ(a.Grid.Rows.size(), 6u);
    a.ToggleShowBatches();
    EXPECT_TRUE(ReportSwitches().ShowBatches);
    EXPECT_TRUE(f.site->SiteIni->ReadBool("House 1 ", "ShowBatches", false));
    ASSERT_EQ(a.Grid.Rows.size(), 8u);
    EXPECT_EQ(a.Grid.BatchRows, 2);
    EXPECT_EQ(a.Grid.Rows[6][0], "2024-01-02");
    EXPECT_EQ(a.Grid.Rows[6][1], "3.0 C");
    EXPECT_EQ(a.Grid.Rows[6].size(), 5);  // caption, 3 columns, filler
    // Another airspace shows its own setting, and its toggle flips that.
    TAirspace& h2 = f.Airspace(1);
    h2.PresentReport();
    EXPECT_FALSE(ReportSwitches().ShowBatches);
    h2.ToggleShowBatches();
    EXPECT_TRUE(f.site->SiteIni->ReadBool("House 2", "ShowBatches", false));
    a.FillGrid();
    a.ToggleShowBatches();
    EXPECT_FALSE(f.site->SiteIni->ReadBool("House 1 ", "ShowBatches", true));
    EXPECT_EQ(a.Grid.Rows.size(), 6u);

    const TBatch& first = *a.Batches[0];
    const std::string path = first.Path.toStdString();
    for (auto answer : {TScreen::Answer::No, TScreen::Answer::Cancel}) {
        f.screen.answers = {answer};
        EXPECT_FALSE(a.DeleteBatch(first));
        EXPECT_TRUE(std::filesystem::exists(path));
    }
    EXPECT_TRUE(f.screen.questions.last().startsWith("Delete batch commencing "));
    EXPECT_TRUE(f.screen.questions.last().endsWith("?"));
    f.screen.answers = {TScreen::Answer::Yes};
    EXPECT_TRUE(a.DeleteBatch(*a.Batches[0]));
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(a.Batches.size(), 1u);
}

TEST(Batch, SavedAsAModelAndReadBackAsModelValues) {
    SiteFixture f;
    WriteData(f);
    f.Open();
    TAirspace& a = f.Airspace();
    a.MakeCurrent();
    ASSERT_TRUE(a.DefineBatch(Day(2024, 1, 1), Day(2024, 1, 9)));
    const TBatch& batch = *a.Batches[0];
    EXPECT_EQ(a.ModelFileName(batch), "H12024-01-01.mdl");
    const QString path = f.site->ModelDir + a.ModelFileName(batch);
    ASSERT_TRUE(a.SaveBatchAsModel(batch, path));
    const auto lines = Lines(path.toStdString());
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_EQ(lines[0], "Date,Time,AModel,Water");
    EXPECT_EQ(lines[1], "2024-01-01,00:00,1.00,384.00");
    EXPECT_EQ(lines[9], "2024-01-09,00:00,9.00,384.00");

    // The model folder's file, as the Model Data command loads it: the
    // batch's day j is model day j.
    auto model = f.site->SingleSourceLogMgr("mdldata,H12024-01-01.mdl, ,csv");
    ASSERT_EQ(model->Names(), (QStringList{"AMODEL", "WATER"}));
    a.LoadModel(*model);
    EXPECT_EQ(a.Views[0].ModelCells[1], (QStringList{"9.00", "384.00", ""}));
    EXPECT_EQ(a.Views[4].ModelCells[1], (QStringList{"5.00", "384.00", ""}));
    // The view's value is the model's.
    EXPECT_EQ(a.ModelBand(a.Views[4], 0), TModelBand::Within);

    // Columns without model names: nothing to write.
    SiteFixture g;
    WriteData(g);
    g.dir.Write("farm/site.ini", "[Site]\nReportCols=P\n[DataSources]\nDS1=csv,*.csv,,csv\n[Airspaces]\nA1=House (H1)\n"
                                 "[Report Columns]\nP=@LAST(#P)[0]\n");
    g.Open();
    TAirspace& b = g.Airspace();
    ASSERT_TRUE(b.DefineBatch(Day(2024, 1, 1), Day(2024, 1, 2)));
    EXPECT_FALSE(b.SaveBatchAsModel(*b.Batches[0], g.site->ModelDir + "x.mdl"));
    EXPECT_EQ(g.screen.messages.last(), "No batch series are marked for export");
    EXPECT_FALSE(std::filesystem::exists((g.site->ModelDir + "x.mdl").toStdString()));
}

TEST(Batch, AFileWhoseNameDiffersOnlyInCaseIsTheOneReplaced) {
    // The site folders come from Windows, where H145292.bch and h145292.bch
    // are one file: a downloaded batch in lower case is the batch an update
    // rewrites, and so is a model file of the site's model folder.
    SiteFixture f;
    WriteData(f);
    f.dir.Write("farm/batches/h145292.bch", "Date,A\n2024-01-01,7\n2024-01-02,7\n");
    f.dir.Write("farm/mdldata/h12024-01-01.MDL", "downloaded");
    f.Open();
    TAirspace& a = f.Airspace();
    a.MakeCurrent();
    a.Batches = a.LoadBatches();
    ASSERT_EQ(a.Batches.size(), 1u);
    ASSERT_TRUE(a.UpdateBatch(*a.Batches[0]));

    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(f.Folder() + "batches"))
        names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"h145292.bch"});
    EXPECT_EQ(Lines(f.Folder() + "batches/h145292.bch")[1], "2024-01-01,1.00,384.00,50.00");
    ASSERT_EQ(a.Batches.size(), 1u);
    EXPECT_EQ(a.Batches[0]->Cells.value(1), "1.5 C");

    ASSERT_TRUE(a.SaveBatchAsModel(*a.Batches[0], f.site->ModelDir + a.ModelFileName(*a.Batches[0])));
    names.clear();
    for (const auto& e : std::filesystem::directory_iterator(f.Folder() + "mdldata"))
        names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"h12024-01-01.MDL"});
    EXPECT_EQ(Lines(f.Folder() + "mdldata/h12024-01-01.MDL")[0], "Date,Time,AModel,Water");
}
