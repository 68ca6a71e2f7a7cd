/*
 * Deals logged readings onto an ordered list of numbered balls and runs that over every registered
 * site. The list order is the draw: Deal adds a reading to the ball at a position taken from the
 * reading, then moves that ball by at most one swap, so the order stays only rough. RunI2S expands
 * each site's logs at 900-second rows, deals every flagged value and calls the view at each new
 * day; Running is checked before each site and after each row.
 */
#include "sites/i2s.h"

#include <cmath>

#include "logmgr/logmgr.h"
#include "platform/commatext.h"
#include "platform/error.h"
#include "platform/files.h"
#include "platform/helpers.h"
#include "platform/inifile.h"
#include "platform/inireg.h"

namespace faldmark {
namespace {

constexpr double kDivisor = 42;
constexpr int kRowSeconds = 900;

}  // namespace

TBallDraw::TBallDraw() {
    balls_.resize(kBalls);
    for (int i = 0; i < kBalls; ++i) balls_[i].Number = i + 1;
}

void TBallDraw::Deal(double h) {
    if (!std::isfinite(h)) return;
    const double m = std::floor(h / kDivisor);
    // fmod is exact, so a huge m still picks a ball.
    const int i = static_cast<int>(std::fmod(std::fabs(m), static_cast<double>(kBalls)));
    // With h = 100, m = 2 picks position 2 and adds 16; h = -10 gives m = -1, position 1, and adds
    // 32.
    const double added = h - kDivisor * m;
    const double sum = balls_[i].Sum + added;
    balls_[i].Sum = sum;
    int passed = i;
    if (added > 0) {
        // From a fresh draw, a gain of 16 at position 2 passes positions 3 to 48 and swaps with
        // 48; the balls in between keep their places.
        for (int j = i + 1; j < kBalls && balls_[j].Sum < sum; ++j) passed = j;
    } else {
        for (int j = i - 1; j >= 0 && balls_[j].Sum > sum; --j) passed = j;
    }
    if (passed == i) return;
    std::swap(balls_[i], balls_[passed]);
    balls_[i].Moved = true;
    balls_[passed].Moved = true;
}

std::vector<int> TBallDraw::Drawn() const {
    std::vector<int> numbers;
    for (int i = 0; i < kDrawn; ++i) numbers.push_back(balls_[i].Number);
    return numbers;
}

QString TBallDraw::DrawnText() const {
    QStringList parts;
    // Two digits padded with zero, so 7 becomes 07.
    for (int n : Drawn()) parts << QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
    return parts.join(u' ');
}

QStringList I2SIgnoredSites(const QString& mainLogDir) {
    const QString file = FindFileIgnoringCase(WithSlash(mainLogDir), QStringLiteral("iis.ini"));
    if (!FileExists(file)) return {};
    return SplitCommaText(TIniFile(file).ReadString(QStringLiteral("Sites"), QStringLiteral("Ignore"), QString()));
}

QStringList RunI2S(TBallDraw& draw, TI2SView& view, const QString& mainLogDir, const RegistryFile& registry) {
    QStringList dealt;
    const QStringList ignored = I2SIgnoredSites(mainLogDir);
    const QStringList names = TIniReg(QStringLiteral("Sites"), registry, TIniReg::kReadOnly).GetKeyNames();
    for (const QString& name : names) {
        if (!view.Running()) break;
        if (ignored.contains(name, Qt::CaseInsensitive)) continue;
        QString folder;
        try {
            TIniReg site(QStringLiteral("Sites\\") + name, registry, TIniReg::kReadOnly);
            // The site folder is its Path value plus the site name; a registry error skips the
            // site.
            folder = WithSlash(ToSlashes(site.ReadString(QStringLiteral("Path"), QString())) + name);
        } catch (const RegistryError&) {
            continue;
        }
        const QString siteIni = FindFileIgnoringCase(folder, QStringLiteral("site.ini"));
        if (!FileExists(siteIni)) continue;
        const TIniFile ini(siteIni);
        const QString sources = QStringLiteral("DataSources");
        QStringList lines;
        for (const QString& key : ini.ReadSection(sources)) lines << ini.ReadString(sources, key, QString());
        TMyLogMgr logMgr(folder, ini.ReadString(QStringLiteral("Site"), QStringLiteral("ProcID"), QString()), lines,
                         true);
        const int width = logMgr.GetWidth();
        // A site with no series, or whose end time is not at or after its start time, is not dealt
        // or listed.
        if (width <= 0) continue;
        const TDateTime start = logMgr.StartTime();
        const TDateTime end = logMgr.EndTime();
        if (!(end >= start)) continue;

        dealt << name;
        view.SiteStarted(name, static_cast<int>(std::lround(end - start)));
        std::vector<double> values(width);
        std::vector<quint8> flags(width, 0);
        // Values and flags have one slot per series; after each row only the slots flagged 1 are
        // dealt.
        logMgr.InitExpansion(kRowSeconds, values.data(), flags.data(), start);
        long long lastDay = -1;
        TDateTime t;
        do {
            t = logMgr.NextRow();
            for (int k = 0; k < width; ++k)
                if (flags[k] == 1) draw.Deal(values[k]);
            // The whole day number mod 7 changes on each new day, and lastDay starting at -1 makes
            // the first row report too.
            const long long day = static_cast<long long>(std::floor(t)) % 7;
            if (day != lastDay) {
                lastDay = day;
                view.DayPassed(draw);
            }
        } while (t < end && view.Running());
        logMgr.Close();
    }
    return dealt;
}

}  // namespace faldmark
