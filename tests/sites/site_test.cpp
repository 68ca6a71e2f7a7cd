// The open site: a site folder with CSV data sources, lookup tables and
// airspaces opens with its working folders, tables, time offset, airspace
// definitions and log manager; broken tables and settings are refused.
#include "sites/site.h"

#include <gtest/gtest.h>

#include <QStringEncoder>

#include <cmath>
#include <filesystem>
#include <limits>

#include "expr/evalstate.h"
#include "platform/error.h"
#include "platform/inireg.h"
#include "qtprint.h"
#include "recordingscreen.h"
#include "tempdir.h"
#include "testfiles.h"

using namespace faldmark;

namespace {

// Lines end in CRLF, and the Unicode test re-encodes this same text with fromLatin1, so it must
// stay plain ASCII. The section named after an airspace is ordinary data here.
const char kSiteIni[] =
    "[Site]\r\n"
    "ProcID=123\r\n"
    "[DataSources]\r\n"
    "DS1=csv,*.csv,,csv\r\n"
    "[Airspaces]\r\n"
    "AS1=House 1 (H1)\r\n"
    "AS2=Creep (CR)\r\n"
    "[House 1]\r\n"
    "Weight=2\r\n";
// Only the columns after Date and Time become log series: the test expects H1TEMP and H1AGE, in
// header order.
const char kHouseCsv[] =
    "Date,Time,H1TEMP,H1AGE\n"
    "2025-03-01,00:00,18.4,7\n"
    "2025-03-01,00:30,18.1,7\n";
// The first column is the integer key and the others are float values. Key 7 maps to 175.5 under
// H2WEIGHT, which shows that fractions are kept. The tests expect this file to be Files[0].
const char kWeights[] =
    "Age,H1WEIGHT,H2WEIGHT\n"
    "0,42,40\n"
    "7,180,175.5\n"
    "14,450,440\n";
// Keys out of order, and a column named like one of the first file.
const char kExtra[] =
    "Key,h1weight,FEED\n"
    "3,-99,30\n"
    "-2,0.25,20\n"
    "1,-99,10\n";

// Records the program and argument list of each StartProgram call, and reports every launch as
// started. The RunWendal test reads both lists afterwards.
class ScreenStarting : public RecordingScreen {
public:
    // The two lists grow together, one entry per call, so index i of startedWith belongs to
    // started[i].
    bool StartProgram(const QString& program, const QStringList& arguments) override {
        started << program;
        startedWith << arguments;
        return true;
    }
    QStringList started;
    QList<QStringList> startedWith;
};

// Each test gets a fresh temporary folder holding the farm site, its CSV file and two table files,
// plus a registry file for settings.
class SiteTest : public ::testing::Test {
protected:
    // registry is built from dir.file. This works only because dir is declared before registry:
    // member order, not the initializer list, decides which is built first.
    SiteTest() : registry(Q(dir.file("registry.reg"))) {
        dir.Write("farm/site.ini", kSiteIni);
        dir.Write("farm/csv/house1.csv", kHouseCsv);
        dir.Write("farm/qkcdata/a-weights.qkc", kWeights);
        // The table file has an upper-case .QKC extension and its path passes through QKCDATA/..;
        // two table files are expected to load, so it still counts as a table.
        dir.Write("farm/QKCDATA/../qkcdata/b-extra.QKC", kExtra);
    }
    // Ends with "/", the form that Folder, ModelDir and TableDir are compared against.
    QString Farm() const { return Q(dir.path() + "farm/"); }
    // Each call opens a fresh view of the same file, so values written in a test are seen by any
    // TSite opened after them.
    TIniReg Settings() const { return TIniReg(QStringLiteral("Settings"), registry); }

    TempDir dir;
    RegistryFile registry;
    // Shared with every TSite a test opens; opening and closing a site change its TimeOffset,
    // RowTimes and CurrentAirspace.
    TEvalState state;
    ScreenStarting screen;
};

}  // namespace

TEST_F(SiteTest, ASiteFolderOpensWithItsFoldersTablesTimeOffsetAndAirspaces) {
    // An offset of 2 hours becomes 2/24 of a day in state.TimeOffset.
    Settings().WriteInteger("GMTOffset", 2);
    // The farm folder has no QKT.DAT of its own here, so the site uses this file without owning
    // it.
    TIniFile shared(Q(dir.file("qkt.dat")));
    // Filled before opening, so the emptiness check below shows that opening clears them.
    state.RowTimes = {1.0, 2.0};

    TSite site(Q(dir.path() + "farm"), state, &shared, registry);
    EXPECT_EQ(site.Folder, Farm());
    EXPECT_EQ(site.ProcID, "123");
    EXPECT_EQ(site.BatchType, "Batch");
    // Folder "farm" gives the caption "Farm".
    EXPECT_EQ(site.Caption(), "Farm");
    // Opening makes the four working subfolders; only qkcdata existed beforehand.
    for (const char* sub : {"mdldata", "csvdata", "batches", "qkcdata"})
        EXPECT_TRUE(std::filesystem::is_directory(dir.path() + "farm/" + sub)) << sub;
    EXPECT_EQ(site.ModelDir, Farm() + "mdldata/");
    EXPECT_EQ(site.TableDir, Farm() + "qkcdata/");

    // The shared templates, not owned.
    EXPECT_EQ(site.Templates(), &shared);
    EXPECT_FALSE(site.OwnsTemplates());
    EXPECT_EQ(site.UserIni->FileName(), Farm() + "qkuser.ini");

    EXPECT_DOUBLE_EQ(state.TimeOffset, 2.0 / 24);
    EXPECT_TRUE(state.RowTimes.empty());

    // Keys keep their file order, and Definition is the raw value, including the code in
    // parentheses.
    ASSERT_EQ(site.AirspaceDefinitions.size(), 2u);
    EXPECT_EQ(site.AirspaceDefinitions[0].Key, "AS1");
    EXPECT_EQ(site.AirspaceDefinitions[0].Definition, "House 1 (H1)");
    EXPECT_EQ(site.AirspaceDefinitions[1].Definition, "Creep (CR)");

    EXPECT_EQ(site.LogMgr->Names(), (QStringList{"H1TEMP", "H1AGE"}));
    EXPECT_TRUE(site.LogMgr->Errors().isEmpty());
    // Names match ignoring case: "h1temp" finds H1TEMP. An unknown name gives nullopt, not an
    // empty code.
    EXPECT_EQ(site.SeriesTypeCode("h1temp"), std::optional<std::string>("N"));
    EXPECT_EQ(site.SeriesTypeCode("H9TEMP"), std::nullopt);

    // Tables in load order: the first file's column wins over the second's.
    ASSERT_EQ(site.Tables().Files.size(), 2u);
    // Four series means the second file's duplicate h1weight column is kept in Series, even though
    // lookups return the first file's column.
    ASSERT_EQ(site.Tables().Series.size(), 4u);
    const TExprTable* weight = site.FindTable("h1weight");
    ASSERT_NE(weight, nullptr);
    EXPECT_EQ(weight, site.FindQKCTable("H1WEIGHT"));
    // File points back to the owning entry in Files.
    EXPECT_EQ(site.FindQKCTable("H1WEIGHT")->File, site.Tables().Files[0].get());
    EXPECT_EQ(site.FindTable("NONE"), nullptr);
    // 7.9 is cut to key 7, giving 180; it is not rounded to 8, which has no row.
    EXPECT_EQ(weight->Lookup(7.9f), 180.0f);
    EXPECT_EQ(site.FindTable("H2WEIGHT")->Lookup(7), 175.5f);
}

TEST_F(SiteTest, TableLookUps) {
    TSite site(Farm(), state, nullptr, registry);
    const TExprTable& weight = *site.FindTable("H1WEIGHT");
    const TExprTable& feed = *site.FindTable("FEED");
    // Each x is cut toward zero to an integer key that must match a row exactly. No match, a value
    // beyond int range, NaN or infinity all give -1.
    struct Case {
        const TExprTable& table;
        float x, expected;
    } cases[] = {
        {weight, 0, 42},
        {weight, 7.9f, 180},
        {weight, -0.5f, 42},  // truncated toward zero: key 0
        {weight, 14, 450},
        {weight, 8, -1},
        {weight, -7, -1},
        {weight, 3e9f, -1},
        {weight, -3e9f, -1},
        {weight, std::numeric_limits<float>::quiet_NaN(), -1},
        {weight, std::numeric_limits<float>::infinity(), -1},
        // Keys out of order: each still finds its own line.
        {feed, 1, 10},
        {feed, -2.7f, 20},
        {feed, 3, 30},
        {feed, 2, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(c.table.Lookup(c.x), c.expected) << "x = " << c.x;
}

TEST_F(SiteTest, BrokenTablesAreRefusedNamingFileAndLine) {
    struct Case {
        const char* what;
        const char* content;
        const char* message;  // after the file's path
    } cases[] = {
        {"key not a number", "K,A\n1,2\nx,3\n", ", line 3: 'x' is not a valid integer value"},
        {"key with a fraction", "K,A\n1.5,2\n", ", line 2: '1.5' is not a valid integer value"},
        {"key beyond 32 bits", "K,A\n4294967296,2\n", ", line 2: '4294967296' is not a valid integer value"},
        {"value not a number", "K,A,B\n1,2,abc\n", ", line 2: 'abc' is not a valid floating point value"},
        {"empty value", "K,A\n1,\n", ", line 2: '' is not a valid floating point value"},
        {"short line", "K,A,B\n1,2,3\n2,5\n", ", line 3: 2 fields, fewer than the 3 headings"},
        {"no heading", "", ", line 1: no heading line"},
    };
    for (const Case& c : cases) {
        // Every case overwrites the same file, so only one broken table is present at a time. The
        // returned path begins the expected message.
        const std::string path = dir.Write("farm/qkcdata/c-broken.qkc", c.content);
        try {
            TSite site(Farm(), state, nullptr, registry);
            ADD_FAILURE() << c.what << ": opened";
        } catch (const ConvertError& e) {
            EXPECT_EQ(e.Message(), Q(path) + c.message) << c.what;
        }
    }
}

TEST_F(SiteTest, TimeOffsetFromTheSettings) {
    struct Case {
        bool useLogTime;
        int gmtOffset;
        double hours;
    } cases[] = {{false, -5, -5}, {true, -5, 0}, {false, 0, 0}, {false, 23, 23}, {true, 30, 0}};
    for (const Case& c : cases) {
        Settings().WriteBool("UseLogTime", c.useLogTime);
        Settings().WriteInteger("GMTOffset", c.gmtOffset);
        // Each case opens a new site over the same state, and each opening overwrites TimeOffset.
        TSite site(Farm(), state, nullptr, registry);
        EXPECT_DOUBLE_EQ(state.TimeOffset, c.hours / 24) << c.gmtOffset << " " << c.useLogTime;
    }
    // Reset so that the out-of-range offsets are checked rather than ignored, as 30 was above. 23
    // passes, while 24 and -24 are refused.
    Settings().WriteBool("UseLogTime", false);
    for (int bad : {24, -24, 100}) {
        Settings().WriteInteger("GMTOffset", bad);
        EXPECT_THROW(TSite(Farm(), state, nullptr, registry), ConvertError) << bad;
    }
}

TEST_F(SiteTest, OwnTemplatesBatchWordAndClosing) {
    // An upper-case QKT.DAT in the site folder is opened in place of the shared file, owned by the
    // site, and reported under its own spelling.
    dir.Write("farm/QKT.DAT", "[Charts]\nC1=x\n");
    // The appended second [Site] section sets BatchType, yet "Batch" is still expected.
    dir.Write("farm/site.ini", std::string(kSiteIni) + "[Site]\r\nBatchType=ignored\r\n");
    TIniFile shared(Q(dir.file("qkt.dat")));
    {
        // A second [Site] section is not read: the first match wins.
        TSite site(Farm(), state, &shared, registry);
        EXPECT_TRUE(site.OwnsTemplates());
        EXPECT_EQ(site.Templates()->FileName(), Farm() + "QKT.DAT");
        EXPECT_EQ(site.BatchType, "Batch");
    }
    // LF endings and no Airspaces section, so the definitions list comes out empty.
    dir.Write("farm/site.ini", "[Site]\nProcID=123\nBatchType=Flock\n[DataSources]\nDS1=csv,*.csv,,csv\n");
    // Site() aborts, so the whole run stops if anything calls it while this airspace is current.
    struct Airspace : TExprAirspace {
        std::string Code() const override { return "H1"; }
        std::string Name() const override { return "House 1"; }
        const TExprSite& Site() const override { std::abort(); }
        TDataSeries* FindSeries(std::string_view) override { return nullptr; }
        std::string ReadProperty(std::string_view, std::string_view d) const override { return std::string(d); }
    } airspace;
    {
        TSite site(Farm(), state, &shared, registry);
        EXPECT_EQ(site.BatchType, "Flock");
        EXPECT_TRUE(site.AirspaceDefinitions.empty());
        // Set while the site is open; the checks after the scope show that closing the site clears
        // both. The airspace outlives the site.
        state.CurrentAirspace = &airspace;
        state.RowTimes = {1, 2, 3};
    }
    EXPECT_EQ(state.CurrentAirspace, nullptr);
    EXPECT_TRUE(state.RowTimes.empty());
}

TEST_F(SiteTest, NoSiteIniNoSite) {
    std::filesystem::create_directories(dir.path() + "empty");
    try {
        // The refusal comes before any working subfolder is made, so the folder stays empty.
        TSite site(Q(dir.path() + "empty"), state, nullptr, registry);
        FAIL() << "opened";
    } catch (const Error& e) {
        EXPECT_EQ(e.Message(), "No site.ini file found");
    }
    // Nothing was made in the folder.
    EXPECT_TRUE(std::filesystem::is_empty(dir.path() + "empty"));

    // A site.ini that is there but cannot be read says so.
    std::filesystem::create_directories(dir.path() + "odd/site.ini");
    try {
        TSite site(Q(dir.path() + "odd"), state, nullptr, registry);
        FAIL() << "opened";
    } catch (const Error& e) {
        EXPECT_EQ(e.Message(), "Cannot read " + Q(dir.path()) + "odd/site.ini: it is a folder, not a file");
    }
}

TEST_F(SiteTest, ASiteIniSavedByNotepadAsUnicodeOpensLikeAnyOther) {
    // The same site.ini in UTF-16 with its byte-order mark, as Notepad's
    // "Unicode" saves it.
    QStringEncoder toUtf16(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
    // fromLatin1 is exact because kSiteIni is ASCII.
    const QByteArray utf16 = toUtf16.encode(QString::fromLatin1(kSiteIni));
    dir.Write("farm/site.ini", utf16.toStdString());
    TSite site(Q(dir.path() + "farm"), state, nullptr, registry);
    EXPECT_EQ(site.ProcID, "123");
    ASSERT_EQ(site.AirspaceDefinitions.size(), 2u);
    EXPECT_EQ(site.LogMgr->Names(), (QStringList{"H1TEMP", "H1AGE"}));
    // A setting written goes back in the file's own form.
    site.SiteIni->WriteString(QStringLiteral("House 1"), QStringLiteral("Weight"), QStringLiteral("3"));
    // The byte-order mark followed by '[' as two bytes shows that the rewritten file is still
    // UTF-16LE. A fresh TIniFile then reads the new value back.
    EXPECT_EQ(ReadBytes(dir.path() + "farm/site.ini").substr(0, 4), std::string("\xFF\xFE[\0", 4));
    EXPECT_EQ(TIniFile(Farm() + "site.ini").ReadString("House 1", "Weight", {}), "3");
}

TEST_F(SiteTest, DataSourceErrorsDoNotStopTheOpening) {
    // DS2 has no value and DS3 does not load; each adds one error, while DS1 still yields its
    // series.
    dir.Write("farm/site.ini", "[Site]\nProcID=123\n[DataSources]\nDS1=csv,*.csv,,csv\nDS2\nDS3=a,b,c\n");
    TSite site(Farm(), state, nullptr, registry);
    EXPECT_EQ(site.LogMgr->Names(), (QStringList{"H1TEMP", "H1AGE"}));
    EXPECT_EQ(site.LogMgr->Errors().size(), 2);
    // A model-data source over the same folder.
    auto model = site.SingleSourceLogMgr("csv,*.csv,,csv");
    EXPECT_EQ(model->Names(), (QStringList{"H1TEMP", "H1AGE"}));
    EXPECT_EQ(model->Definitions(), QStringList{"csv,*.csv,,csv"});
}

TEST_F(SiteTest, EditSiteIniAndRunWendalStartProgramsWithArgumentLists) {
    // The space in the folder name checks that the path reaches the program as one argument-list
    // item. The name of 123.ste matches ProcID 123.
    dir.Write("my farm/site.ini", "[Site]\nProcID=123\n");
    dir.Write("my farm/123.ste", "x");
    const std::string wendal = dir.Write("Wendal/WendalXP.exe", "");
    const QString farm = Q(dir.path() + "my farm/");
    TSite site(farm, state, nullptr, registry);

    // The site.ini path goes to the screen's editor and is recorded in screen.edited.
    EXPECT_TRUE(site.EditSiteIni());
    EXPECT_EQ(screen.edited, QStringList{farm + "site.ini"});

    // The default program path is not there.
    EXPECT_FALSE(site.RunWendal());
    Settings().WriteString("WendalExe", Q(wendal));
    EXPECT_TRUE(site.RunWendal());
    // With Diag at 3, the argument list starts with -X, ahead of the .ste file.
    Settings().WriteInteger("Diag", 3);
    EXPECT_TRUE(site.RunWendal());
    EXPECT_EQ(screen.started, (QStringList{Q(wendal), Q(wendal)}));
    ASSERT_EQ(screen.startedWith.size(), 2);
    EXPECT_EQ(screen.startedWith[0], QStringList{farm + "123.ste"});
    EXPECT_EQ(screen.startedWith[1], (QStringList{"-X", farm + "123.ste"}));

    std::filesystem::remove(dir.path() + "my farm/123.ste");
    // Once the .ste file is gone, RunWendal returns false.
    EXPECT_FALSE(site.RunWendal());
}
