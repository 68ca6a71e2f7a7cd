// The I2S number draw: every registered site's logged readings are dealt
// onto 49 numbered balls, and the balls are kept roughly ordered by what
// they gathered; the first six are the draw.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "platform/datetime.h"
#include "platform/registryfile.h"

namespace faldmark {

struct TBall {
    int Number = 0;  // 1 ... 49
    double Sum = 0;  // what the ball gathered
    bool Moved = true;
};

class TBallDraw {
public:
    static constexpr int kBalls = 49;
    static constexpr int kDrawn = 6;

    // 49 balls numbered 1 ... 49 in order, nothing gathered.
    TBallDraw();

    // Deals one reading h: with m = floor(h / 42), the ball at list position
    // |m| mod 49 gathers h - 42m and then changes place with the last ball
    // it passes while scanning from its neighbour onwards (forward over
    // balls that gathered less when it gained, backward over balls that
    // gathered more otherwise).  A reading that is not finite is dropped.
    void Deal(double h);

    const std::vector<TBall>& Balls() const { return balls_; }
    // The numbers of the first six balls.
    std::vector<int> Drawn() const;
    // Those numbers as two digits each, separated by blanks: "01 02 ...".
    QString DrawnText() const;

private:
    std::vector<TBall> balls_;
};

// The site names (compared ignoring case) that iis.ini in the main logging
// directory tells the draw to leave out: [Sites] Ignore, comma text.
QStringList I2SIgnoredSites(const QString& mainLogDir);

// What a draw shows while it runs; the window and the tests implement it.
class TI2SView {
public:
    virtual ~TI2SView() = default;
    // A site's data is being dealt; days: its span in whole days.
    virtual void SiteStarted(const QString& name, int days) = 0;
    // A new day of readings begins: the draw so far.
    virtual void DayPassed(const TBallDraw& draw) = 0;
    // False once the user stopped the draw.
    virtual bool Running() const = 0;
};

// Deals the readings of every registered site (registry order, the names of
// iis.ini left out) at 900-second rows onto draw.  A site without site.ini
// or without series is skipped; problems with its data sources go to the
// error log only.  Returns the names of the sites dealt.
QStringList RunI2S(TBallDraw& draw, TI2SView& view, const QString& mainLogDir,
                   const RegistryFile& registry = RegistryFile());

}  // namespace faldmark
