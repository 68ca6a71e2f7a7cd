/*
 * Reads and writes a chart's comma-separated parameter line. ParseChartParams splits the line and
 * reads the height and axis ends through helpers that note each unreadable field in a problems
 * list. LoadChartParams prefers qkuser.ini's line to site.ini's and picks the title separately.
 * SavedChartParams and StoreChartParams write the current scales back, and the last two functions
 * check typed text before it is saved. Numbers are read and written with IsoFormats.
 */
#include "charts/chartparams.h"

#include <cmath>

#include "platform/datetime.h"
#include "platform/formats.h"
#include "platform/helpers.h"
#include "platform/inifile.h"

namespace faldmark {

namespace {

const QString kNoTitle = QStringLiteral("NoTitle");
const QString kSiteIni = QStringLiteral("site.ini");
const QString kUserIni = QStringLiteral("qkuser.ini");

// Any position other than 5 to 7 gets the right maximum's name.
QString LimitName(int pos) {
    switch (pos) {
        case 5: return QStringLiteral("the value-axis minimum");
        case 6: return QStringLiteral("the value-axis maximum");
        case 7: return QStringLiteral("the right value-axis minimum");
        default: return QStringLiteral("the right value-axis maximum");
    }
}

// A finite number in the stored form.
bool ReadStoredNumber(const QString& text, double& value) {
    return TryStrToFloat(text.trimmed(), IsoFormats(), value) && std::isfinite(value);
}

// Position `pos` as an axis end when the list reaches it and it is not empty.
std::optional<double> Limit(const QStringList& list, int pos, QStringList& problems) {
    // A list that is too short, or an empty field, means automatic and is no problem; only text
    // that is present but is no number gets reported.
    if (list.size() <= pos || list[pos].trimmed().isEmpty()) return std::nullopt;
    double value = 0;
    if (ReadStoredNumber(list[pos], value)) return value;
    problems << QStringLiteral("'%1' is not a number for %2").arg(list[pos].trimmed(), LimitName(pos));
    return std::nullopt;
}

int Height(const QStringList& list, QStringList& problems) {
    const QString text = list.value(4).trimmed();
    if (text.isEmpty()) return 0;
    bool ok = false;
    // The height is read as 64-bit, so 99999999999 gets the range message rather than the
    // whole-number one. Likewise "150" gets the range message and "60.5" the whole-number one;
    // both return 0.
    const qlonglong height = text.toLongLong(&ok);
    if (!ok) {
        problems << QStringLiteral("'%1' is not a whole number for the height").arg(text);
        return 0;
    }
    if (height < kMinChartHeight || height > kMaxChartHeight) {
        problems << QStringLiteral("the height %1 is not a percentage from %2 to %3")
                        .arg(text)
                        .arg(kMinChartHeight)
                        .arg(kMaxChartHeight);
        return 0;
    }
    return static_cast<int>(height);
}

}  // namespace

QString TChartPlace::Where(const QString& file) const {
    return QStringLiteral("Chart %1/%2 in %3: ").arg(Group, Chart, file);
}

TChartParams ParseChartParams(const QString& params, QStringList& problems) {
    TChartParams p;
    p.List = Split(params, u',');
    // NoTitle is emptied inside List too, so SavedChartParams sees an empty title there and writes
    // NoTitle back.
    for (int pos : {0, 2})
        if (p.List.size() > pos && p.List[pos] == kNoTitle) p.List[pos].clear();
    p.LeftUnits = p.List.value(1);
    p.RightUnits = p.List.value(3);
    // For example, "Temp" and "C" give "Temp  C"; an empty title leaves two leading blanks before
    // the units.
    p.LeftAxisTitle = p.List.value(0) + QStringLiteral("  ") + p.LeftUnits;
    p.RightAxisTitle = p.List.value(2) + QStringLiteral("  ") + p.RightUnits;
    p.HeightPercent = Height(p.List, problems);
    p.Left.Min = Limit(p.List, 5, problems);
    p.Left.Max = Limit(p.List, 6, problems);
    p.Right.Min = Limit(p.List, 7, problems);
    p.Right.Max = Limit(p.List, 8, problems);
    return p;
}

TChartParams LoadChartParams(const TChartPlace& place, const TIniFile& siteIni, TIniFile& userIni, bool restore,
                             QStringList& problems) {
    const QString titleSection = place.TitleSection();
    // Both values are read before a restore deletes the keys and are then cleared, so restoring
    // always falls through to site.ini.
    QString params = userIni.ReadString(place.Group, place.Chart, QString());
    QString title = userIni.ReadString(titleSection, place.Chart, QString());
    if (restore) {
        if (userIni.ValueExists(place.Group, place.Chart)) userIni.DeleteKey(place.Group, place.Chart);
        if (userIni.ValueExists(titleSection, place.Chart)) userIni.DeleteKey(titleSection, place.Chart);
        params.clear();
        title.clear();
    }
    TChartParams p;
    bool overridden = false;
    if (!params.isEmpty()) {
        QStringList damage;
        p = ParseChartParams(params, damage);
        // One damaged field rejects the whole qkuser.ini line, and site.ini's line is then parsed
        // from scratch.
        overridden = damage.isEmpty();
        for (const QString& d : damage)
            problems << place.Where(kUserIni) + d +
                            QStringLiteral("; the chart shows its site.ini settings until Save Chart or Restore "
                                           "Chart replaces that line");
    }
    if (!overridden) {
        const QString value = siteIni.ReadString(place.Group, place.Chart, QString());
        const qsizetype open = value.indexOf(u'(');
        QStringList damage;
        // Only the text before the first "(" is the list: "Temp,C,,,40(x)" parses as
        // "Temp,C,,,40".
        p = ParseChartParams(open < 0 ? value : value.left(open), damage);
        for (const QString& d : damage) problems << place.Where(kSiteIni) + d;
    }
    // The title is chosen on its own: qkuser.ini's when it is not empty, even if that file's
    // parameter line was rejected.
    if (title.isEmpty()) title = siteIni.ReadString(titleSection, place.Chart, QString());
    p.Title = title;
    return p;
}

QString SavedChartParams(QStringList list, const QString& leftUnits, const QString& rightUnits, int heightPercent,
                         double leftMin, double leftMax, double rightMin, double rightMax) {
    // The scales are kept whatever the length of the stored definition.
    while (list.size() < 9) list << QString();
    for (int pos : {0, 2})
        if (list[pos].isEmpty()) list[pos] = kNoTitle;
    list[1] = leftUnits;
    list[3] = rightUnits;
    // Height 0 is written empty, which Height reads back as 0; any positions past 8 are kept as
    // they were.
    list[4] = heightPercent > 0 ? QString::number(heightPercent) : QString();
    const auto put = [&](int pos, double value) { list[pos] = FloatToStrF(value, 6, 3, IsoFormats()); };
    put(5, leftMin);
    put(6, leftMax);
    put(7, rightMin);
    put(8, rightMax);
    return list.join(u',');
}

void StoreChartParams(const TChartPlace& place, TIniFile& userIni, const QString& params) {
    userIni.WriteString(place.Group, place.Chart, params);
}

QString ChartTextProblem(const QString& text, const QString& fieldName) {
    if (!text.contains(u',')) return QString();
    return QStringLiteral("The %1 cannot hold a comma: a chart's settings are stored as one line of "
                          "comma-separated fields, and a comma would move every field after it.")
        .arg(fieldName);
}

std::optional<QString> StoredChartLimit(const QString& text) {
    const QString t = text.trimmed();
    // Empty text gives an empty string, not nullopt: automatic is a value that can be stored.
    if (t.isEmpty()) return QString();
    double value = 0;
    // Text already in the stored form is kept as typed (trimmed); only text that needs the user's
    // formats is rewritten with IsoFormats.
    if (ReadStoredNumber(t, value)) return t;
    if (TryStrToFloat(t, Formats(), value) && std::isfinite(value)) return FloatToStr(value, IsoFormats());
    return std::nullopt;
}

}  // namespace faldmark
