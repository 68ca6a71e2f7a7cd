// The I2S number draw: how a reading moves the balls, and a draw over a tiny
// site with iis.ini's ignored sites and a stop.
#include "sites/i2s.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <numeric>

#include "platform/inireg.h"
#include "recordingscreen.h"
#include "tempdir.h"
#include "testfiles.h"

using namespace faldmark;

namespace {

std::vector<int> Numbers(std::initializer_list<int> n) { return n; }

double TotalSum(const TBallDraw& draw) {
    double total = 0;
    for (const TBall& b : draw.Balls()) total += b.Sum;
    return total;
}

}  // namespace

TEST(BallDraw, ReadingsMoveTheirBallPastThoseThatGatheredLess) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* what;
        std::vector<double> readings;
        std::vector<int> drawn;
        int position, number;  // a ball that must be at that position
        double sum;            // and what it gathered
    };
    const Case cases[] = {
        {"nothing dealt", {}, {1, 2, 3, 4, 5, 6}, 48, 49, 0},
        // m = 1: ball 2 gains 1 and passes every empty ball to the end.
        {"43 to ball 2", {43}, {1, 49, 3, 4, 5, 6}, 48, 2, 1},
        // m = -1, |m| = 1: ball 2 gains -1 + 42 = 41.
        {"a negative reading", {-1}, {1, 49, 3, 4, 5, 6}, 48, 2, 41},
        // m = 50 picks position 1 too.
        {"m beyond 49 wraps", {42 * 50 + 5}, {1, 49, 3, 4, 5, 6}, 48, 2, 5},
        // Nothing gained: a backward scan from position 0 passes nobody.
        {"zero", {0}, {1, 2, 3, 4, 5, 6}, 0, 1, 0},
        {"not finite", {nan, inf, -inf}, {1, 2, 3, 4, 5, 6}, 0, 1, 0},
        // 5 sends ball 1 to the end; 45 gives ball 2 three and it stops
        // before ball 1 (5 is not below 3); 7 sends ball 49 from the front
        // past both, and ball 1 comes to the front with its 5.
        {"out of order", {5, 45, 7}, {1, 48, 3, 4, 5, 6}, 47, 2, 3},
        // 42 gains nothing at position 1 (ball 48, 0): the backward scan
        // passes ball 1 (5 > 0) and the two change places.
        {"a backward move", {5, 45, 7, 42}, {48, 1, 3, 4, 5, 6}, 1, 1, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TBallDraw draw;
        for (double h : c.readings) draw.Deal(h);
        EXPECT_EQ(draw.Drawn(), c.drawn);
        EXPECT_EQ(draw.Balls()[c.position].Number, c.number);
        EXPECT_EQ(draw.Balls()[c.position].Sum, c.sum);
        // Every number stays in the draw once.
        std::vector<int> all;
        for (const TBall& b : draw.Balls()) all.push_back(b.Number);
        std::sort(all.begin(), all.end());
        std::vector<int> expected(49);
        std::iota(expected.begin(), expected.end(), 1);
        EXPECT_EQ(all, expected);
    }
}

TEST(BallDraw, TheDrawIsShownAsTwoDigitNumbers) {
    TBallDraw draw;
    draw.Deal(43);
    EXPECT_EQ(draw.DrawnText(), "01 49 03 04 05 06");
}

namespace {

// Records what the window would show; stops after stopAfter days when set.
class RecordingView : public TI2SView {
public:
    void SiteStarted(const QString& name, int days) override { sites << QStringLiteral("%1:%2").arg(name).arg(days); }
    void DayPassed(const TBallDraw& draw) override {
        ++days;
        shown << draw.DrawnText();
    }
    bool Running() const override { return stopAfter < 0 || days < stopAfter; }

    QStringList sites, shown;
    int days = 0;
    int stopAfter = -1;
};

// Sites of one series logged every 15 minutes: 43 on each of 8 rows from
// 2025-03-01 22:00 and one more on 2025-03-02 00:00, so a drawn site deals nine
// readings of 43, each giving ball 2's position one.
class I2SRunTest : public ::testing::Test {
protected:
    I2SRunTest() : registry(Q(dir.file("registry.reg"))) {
        for (const char* site : {"tiny", "ignored", "Late"}) {
            std::string csv = "Date,Time,H1TEMP\n";
            for (int q = 0; q < 8; ++q) {
                char line[64];
                std::snprintf(line, sizeof line, "2025-03-01,%02d:%02d,43\n", 22 + q / 4, (q % 4) * 15);
                csv += line;
            }
            csv += "2025-03-02,00:00,43\n";
            dir.Write(std::string("logs/") + site + "/data.csv", csv);
            dir.Write(std::string("logs/") + site + "/site.ini", "[Site]\nProcID=1\n[DataSources]\nDS1=,*.csv,,csv\n");
            Register(site);
        }
        std::filesystem::create_directories(dir.path() + "logs/noini");
        Register("noini");
        dir.Write("logs/iis.ini", "[Sites]\nIgnore=IGNORED,elsewhere\n");
    }
    void Register(const char* name) {
        TIniReg(QStringLiteral("Sites\\") + name, registry).WriteString(QStringLiteral("Path"), Q(dir.path() + "logs/"));
    }

    TempDir dir;
    RegistryFile registry;
    RecordingScreen screen;
};

}  // namespace

TEST_F(I2SRunTest, EverySiteButTheIgnoredOnesIsDealtRowByRow) {
    EXPECT_EQ(I2SIgnoredSites(Q(dir.path() + "logs/")), (QStringList{"IGNORED", "elsewhere"}));
    TBallDraw draw;
    RecordingView view;
    const QStringList dealt = RunI2S(draw, view, Q(dir.path() + "logs/"), registry);
    EXPECT_EQ(dealt, (QStringList{"tiny", "Late"}));
    EXPECT_EQ(view.sites, (QStringList{"tiny:0", "Late:0"}));
    // Nine readings a site; each 43 gains 1.
    EXPECT_EQ(TotalSum(draw), 18);
    // The draw is shown as each day begins: 2025-03-01 and 2025-03-02 of
    // each site.
    EXPECT_EQ(view.days, 4);
    // Position 1 was filled from the end each time: balls 49 ... 32 went
    // there in turn, the balls that gained sit at the end.
    EXPECT_EQ(draw.Drawn(), Numbers({1, 32, 3, 4, 5, 6}));
    EXPECT_EQ(draw.Balls()[48].Number, 2);
    EXPECT_EQ(draw.Balls()[48].Sum, 1);
}

TEST_F(I2SRunTest, StoppingEndsTheDrawAtTheNextRow) {
    TBallDraw draw;
    RecordingView view;
    view.stopAfter = 1;
    const QStringList dealt = RunI2S(draw, view, Q(dir.path() + "logs/"), registry);
    EXPECT_EQ(dealt, QStringList{"tiny"});
    EXPECT_EQ(TotalSum(draw), 1);
}
