// Chart definitions as the site's INI files write them: colour codes,
// series formats, chart keys, series definitions and a chart's parameters
// with the user's overrides.
#include <gtest/gtest.h>

#include "charts/chartcolours.h"
#include "charts/chartparams.h"
#include "charts/seriesdef.h"
#include "platform/error.h"
#include "platform/formats.h"
#include "platform/inifile.h"
#include "qtprint.h"
#include "tempdir.h"
#include "testfiles.h"

using namespace faldmark;

// Codes 0 to 15 are basic colours. Codes from 101 index a palette of 56 entries, 101 to 156, taken
// modulo its size. So 157 returns to the first entry, and codes 16 to 100 count backwards: 100
// gives entry 55, the last. A negative code is refused with ConvertError.
TEST(ChartColours, BasicCodesAndThePaletteWrappingRound) {
    const struct {
        int code;
        uint32_t rgb;
    } cases[] = {
        {0, 0x000080},    // navy
        {3, 0x008080},    // teal
        {10, 0xFF0000},   // red
        {15, 0x808080},   // gray again
        {101, 0x000000},  // the palette's first entry
        {103, 0xFF0000},
        {156, 0x333333},  // its last
        {157, 0x000000},  // wraps to the first
        {16, 0x00FFFF},   // (16 - 101) mod 56 = 27
        {100, 0x333333},  // just below the palette: its last entry
    };
    for (const auto& c : cases) {
        // SCOPED_TRACE adds the code to any failure message, so a failing row of the table can be
        // told apart.
        SCOPED_TRACE(c.code);
        EXPECT_EQ(ChartColour(c.code), c.rgb);
    }
    EXPECT_THROW(ChartColour(-1), ConvertError);
}

// The fields are kind, width, axis and colour code, with an optional fifth marker name. Kind 0 is
// FastLine, 1 is Bar and 2 is Point. The colour goes through ChartColour, so codes 3 and 103 give
// the same values as in the colour test.
TEST(SeriesFormat, KindWidthAxisColourAndSpecial) {
    using K = TSeriesFormat::Kind;
    using S = TSeriesFormat::Special;
    // For a Point, a second field of 12 gives width 2 with Outlined set, and 2 gives width 2
    // without it. The swatch height is twice the width for a FastLine (3 gives 6, 2 gives 4, 1
    // gives 2) and 2 for the Point and Bar rows. An unknown marker such as OTHER reads as None
    // instead of failing.
    const struct {
        const char* text;
        K kind;
        int width;
        bool outlined, right;
        uint32_t colour;
        S special;
        int swatch;
    } cases[] = {
        {"2,12,Left,3", K::Point, 2, true, false, 0x008080, S::None, 2},
        {"0,3,Right,103", K::FastLine, 3, false, true, 0xFF0000, S::None, 6},
        {"1,10,Left,14", K::Bar, 10, false, false, 0x0000FF, S::None, 2},
        {"0,1,right,1", K::FastLine, 1, false, false, 0x800080, S::None, 2},  // only "Right" is the right axis
        {"2,2,Left,11,GF_DODIRECTION", K::Point, 2, false, false, 0x000000, S::Direction, 2},
        {"0,2,Left,11,GF_DOLOSSES", K::FastLine, 2, false, false, 0x000000, S::Losses, 4},
        {"0,2,Left,11,OTHER", K::FastLine, 2, false, false, 0x000000, S::None, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const TSeriesFormat f = TSeriesFormat::Parse(c.text);
        EXPECT_EQ(f.SeriesKind, c.kind);
        EXPECT_EQ(f.Width, c.width);
        EXPECT_EQ(f.Outlined, c.outlined);
        EXPECT_EQ(f.RightAxis, c.right);
        EXPECT_EQ(f.Colour, c.colour);
        EXPECT_EQ(f.Marker, c.special);
        EXPECT_EQ(f.SwatchHeight(), c.swatch);
    }
    // Each of these must fail: a non-numeric kind, an empty width, only three fields, kind 3, a
    // negative colour code, and empty text.
    for (const char* bad : {"x,1,Left,1", "0,,Left,1", "0,1,Left", "3,1,Left,1", "0,1,Left,-2", ""}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(TSeriesFormat::Parse(bad), ConvertError);
    }
}

TEST(ChartKey, ParametersBeforeTheParenthesisAndSeriesNamesInside) {
    // Params is the text before the parenthesis. SeriesNames holds the comma-separated names
    // inside it, with the space before TempOut dropped.
    TChartKey k = TChartKey::Parse("Temperature,C,Humidity,%,40(TempIn, TempOut,RH)");
    EXPECT_EQ(k.Params, "Temperature,C,Humidity,%,40");
    EXPECT_EQ(k.SeriesNames, (QStringList{"TempIn", "TempOut", "RH"}));
    // The names end before the last character, whatever it is.
    k = TChartKey::Parse("a,b,c,d,10(X,Y)");
    EXPECT_EQ(k.SeriesNames, (QStringList{"X", "Y"}));
    // Empty parentheses give no names, not one empty name.
    k = TChartKey::Parse("a,b,c,d,10()");
    EXPECT_TRUE(k.SeriesNames.isEmpty());
    // Without a parenthesis the whole text is Params.
    k = TChartKey::Parse("a,b,c,d,10");
    EXPECT_EQ(k.Params, "a,b,c,d,10");
    EXPECT_TRUE(k.SeriesNames.isEmpty());

    // The trailing bracket holds the format. The expression keeps its own parentheses and commas,
    // and with no bracket the format is empty.
    const TSeriesDefinition d = TSeriesDefinition::Parse("@MAX(#T,#U)[0,2,Left,4]");
    EXPECT_EQ(d.Expression, "@MAX(#T,#U)");
    EXPECT_EQ(d.Format, "0,2,Left,4");
    EXPECT_EQ(TSeriesDefinition::Parse("#T").Format, "");
}

namespace {

// The fixture writes a site ini with five Climate charts and an empty user ini into a temporary
// directory.
class ChartParamsTest : public ::testing::Test {
protected:
    ChartParamsTest() {
        InitFormats(QLocale::c());
        SwitchToISO();
        // Partial leaves the left minimum empty, NoHeight has an empty height field, and Bad has
        // an unreadable left minimum. Only Five has an entry under ClimateTitle.
        dir.Write("site.ini",
                  "[Climate]\n"
                  "Five=Temperature,C,Humidity,%,40(TempIn,RH)\n"
                  "Nine=NoTitle,C,NoTitle,%,30,10,30,40,90(TempIn,RH)\n"
                  "Partial=Temp,C,,,25,,35(TempIn)\n"
                  "NoHeight=Temp,C,,,(TempIn)\n"
                  "Bad=Temp,C,,,20,low(TempIn)\n"
                  "[ClimateTitle]\n"
                  "Five=Inside climate\n");
        dir.Write("qkuser.ini", "");
    }
    // Clearing problems first means that after each Load it holds only that load's messages.
    TChartParams Load(const char* chart, bool restore = false) {
        problems.clear();
        return LoadChartParams({"Climate", chart}, site, user, restore, problems);
    }

    // dir must be declared before site and user, because members are built in declaration order
    // and their initializers call dir.file.
    TempDir dir;
    TIniFile site{Q(dir.file("site.ini"))};
    TIniFile user{Q(dir.file("qkuser.ini"))};
    QStringList problems;
};

}  // namespace

TEST_F(ChartParamsTest, FivePositionsLeaveBothAxesAutomatic) {
    const TChartParams p = Load("Five");
    // The axis title joins the title and the units with two spaces.
    EXPECT_EQ(p.LeftAxisTitle, "Temperature  C");
    EXPECT_EQ(p.RightAxisTitle, "Humidity  %");
    EXPECT_EQ(p.LeftUnits, "C");
    EXPECT_EQ(p.RightUnits, "%");
    EXPECT_EQ(p.HeightPercent, 40);
    // The chart title comes from the ClimateTitle section, under the same key as the chart.
    EXPECT_EQ(p.Title, "Inside climate");
    // With only five positions no axis limit is set.
    EXPECT_FALSE(p.Left.Min || p.Left.Max || p.Right.Min || p.Right.Max);
}

TEST_F(ChartParamsTest, NinePositionsFixTheAxesAndNoTitleLeavesTheUnits) {
    const TChartParams p = Load("Nine");
    // NoTitle empties the title but keeps the two spaces and the units.
    EXPECT_EQ(p.LeftAxisTitle, "  C");
    EXPECT_EQ(p.RightAxisTitle, "  %");
    EXPECT_EQ(p.List.value(0), "");
    // Positions 6 to 9 are the left minimum and maximum, then the right minimum and maximum.
    EXPECT_EQ(p.Left.Min, 10);
    EXPECT_EQ(p.Left.Max, 30);
    EXPECT_EQ(p.Right.Min, 40);
    EXPECT_EQ(p.Right.Max, 90);
    EXPECT_EQ(p.Title, "");

    const TChartParams partial = Load("Partial");
    // An empty field leaves that limit unset, and the field after it still reads.
    EXPECT_FALSE(partial.Left.Min);
    EXPECT_EQ(partial.Left.Max, 35);
    // An empty height field gives 0. None of these loads reported a problem.
    EXPECT_EQ(Load("NoHeight").HeightPercent, 0);
    EXPECT_TRUE(problems.isEmpty());
    // A field that does not read is left out, and said so.
    const TChartParams bad = Load("Bad");
    EXPECT_FALSE(bad.Left.Min);
    EXPECT_EQ(bad.HeightPercent, 20);
    // The message names the section, chart, file, bad text and field. The fields around it still
    // read, so the height is 20.
    EXPECT_EQ(problems, QStringList{"Chart Climate/Bad in site.ini: 'low' is not a number for the value-axis minimum"});
}

TEST(ChartParams, EveryFieldThatDoesNotReadIsNamed) {
    // Text and 12.5 fail as whole numbers for the height. 0, -20, 101 and 4294967296 fail on the
    // range. The limits refuse text, an overflowing 1e999 and nan, while a negative value and an
    // exponent read.
    const struct {
        const char* params;
        const char* problem;
    } cases[] = {
        {"T,C,,,tall", "'tall' is not a whole number for the height"},
        {"T,C,,,12.5", "'12.5' is not a whole number for the height"},
        {"T,C,,,0", "the height 0 is not a percentage from 1 to 100"},
        {"T,C,,,-20", "the height -20 is not a percentage from 1 to 100"},
        {"T,C,,,101", "the height 101 is not a percentage from 1 to 100"},
        {"T,C,,,4294967296", "the height 4294967296 is not a percentage from 1 to 100"},
        {"T,C,,,40,x", "'x' is not a number for the value-axis minimum"},
        {"T,C,,,40,,sixty", "'sixty' is not a number for the value-axis maximum"},
        {"T,C,,,40,,,1e999", "'1e999' is not a number for the right value-axis minimum"},
        {"T,C,,,40,,,,nan", "'nan' is not a number for the right value-axis maximum"},
        {"T,C,,,40,,,,12,5", ""},  // a tenth field is no field of the list
        {"T,C,,,100,-5.5,1e3", ""},
    };
    // This test has no fixture, so the formats are set up here.
    InitFormats(QLocale::c());
    SwitchToISO();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.params);
        QStringList problems;
        const TChartParams p = ParseChartParams(QString::fromUtf8(c.params), problems);
        EXPECT_EQ(problems.join(u'|'), QString::fromUtf8(c.problem));
        // Rows that expect no problem skip the checks below.
        if (!*c.problem) continue;
        // What does not read is left as if empty: automatic, or no height.
        EXPECT_TRUE(p.HeightPercent == 0 || p.HeightPercent == 40);
        // Each failing row gives at most one readable left limit.
        EXPECT_FALSE(p.Left.Min.has_value() && p.Left.Max.has_value());
    }
}

TEST_F(ChartParamsTest, SavedLimitsOverrideSiteIniUntilRestored) {
    TChartParams p = Load("Nine");
    // Limits are written with three decimals, so 95.1234 is stored as 95.123.
    const QString saved = SavedChartParams(p.List, p.LeftUnits, p.RightUnits, 35, 12.5, 27.25, 40, 95.1234);
    // An empty title is written NoTitle so that the positions stay put.
    EXPECT_EQ(saved, "NoTitle,C,NoTitle,%,35,12.500,27.250,40.000,95.123");
    // The line goes into the user ini under the same section and key. The user's title goes under
    // ClimateTitle.
    StoreChartParams({"Climate", "Nine"}, user, saved);
    user.WriteString("ClimateTitle", "Nine", "Mine");

    // On reload the user's values replace the site's, and the rounded 95.123 is what comes back.
    p = Load("Nine");
    EXPECT_EQ(p.HeightPercent, 35);
    EXPECT_EQ(p.Left.Min, 12.5);
    EXPECT_EQ(p.Left.Max, 27.25);
    EXPECT_EQ(p.Right.Max, 95.123);
    EXPECT_EQ(p.LeftAxisTitle, "  C");
    EXPECT_EQ(p.Title, "Mine");

    // With restore set, the site's values return, and both user keys, the chart's and its title's,
    // are removed.
    p = Load("Nine", true);
    EXPECT_EQ(p.Left.Min, 10);
    EXPECT_EQ(p.HeightPercent, 30);
    EXPECT_EQ(p.Title, "");
    EXPECT_FALSE(user.ValueExists("Climate", "Nine"));
    EXPECT_FALSE(user.ValueExists("ClimateTitle", "Nine"));

    // A five-position list grows to nine: Save keeps the scales shown
    // whatever the length of the stored definition.
    p = Load("Five");
    // The units passed replace those in the list, and the height and four limits are appended.
    EXPECT_EQ(SavedChartParams(p.List, "K", p.RightUnits, 50, 1, 2, 3, 4),
              "Temperature,K,Humidity,%,50,1.000,2.000,3.000,4.000");
    // No height is written empty, so that it reads back as none.
    EXPECT_EQ(SavedChartParams(p.List, "K", "", 0, 1, 2, 3, 4), "Temperature,K,Humidity,,,1.000,2.000,3.000,4.000");
}

TEST(ChartParams, NumbersAreStoredWithAPointWhateverTheUsersFormatsAndTextsRefuseCommas) {
    // A user whose decimal separator is the comma, with the locale's formats
    // on screen.
    InitFormats(QLocale(QLocale::German, QLocale::Germany));
    // The test proves nothing unless this locale's decimal separator is the comma.
    ASSERT_EQ(Formats().DecimalSeparator, u',');
    EXPECT_EQ(SavedChartParams({"T", "C", "", "", "40"}, "C", "", 40, 12.5, 27.25, 0, 1),
              "T,C,NoTitle,,40,12.500,27.250,0.000,1.000");
    // StoredChartLimit accepts a comma or a point and trims spaces, giving the point form. Empty
    // text gives an empty limit, and text that is no number converts to false.
    EXPECT_EQ(StoredChartLimit("12,5"), QString("12.5"));
    EXPECT_EQ(StoredChartLimit(" 12.5 "), QString("12.5"));
    EXPECT_EQ(StoredChartLimit(""), QString());
    EXPECT_FALSE(StoredChartLimit("twelve"));
    QStringList problems;
    EXPECT_EQ(ParseChartParams("T,C,,,40,12.5", problems).Left.Min, 12.5);
    EXPECT_TRUE(problems.isEmpty());
    // InitFormats sets shared state, so the C formats are put back for later tests.
    InitFormats(QLocale::c());
    SwitchToISO();

    // An empty result means the text is accepted. A comma gets a sentence naming the field.
    EXPECT_TRUE(ChartTextProblem("Heater gas", "left axis units").isEmpty());
    EXPECT_EQ(ChartTextProblem("Heater, gas", "left axis units"),
              "The left axis units cannot hold a comma: a chart's settings are stored as one line of "
              "comma-separated fields, and a comma would move every field after it.");
}
