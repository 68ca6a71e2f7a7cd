#include "charts/chartparams.h"

#include "platform/datetime.h"
#include "platform/formats.h"
#include "platform/helpers.h"
#include "platform/inifile.h"

namespace faldmark {

namespace {

const QString kNoTitle = QStringLiteral("NoTitle");

// Position `pos` as an axis end when the list reaches it and it is not empty.
std::optional<double> Limit(const QStringList& list, int pos) {
    if (list.size() <= pos || list[pos].trimmed().isEmpty()) return std::nullopt;
    return StrToFloat(list[pos].trimmed(), Formats());
}

}  // namespace

TChartParams LoadChartParams(const TChartPlace& place, const TIniFile& siteIni, TIniFile& userIni, bool restore) {
    const QString titleSection = place.TitleSection();
    QString params = userIni.ReadString(place.Group, place.Chart, QString());
    QString title = userIni.ReadString(titleSection, place.Chart, QString());
    if (restore) {
        if (userIni.ValueExists(place.Group, place.Chart)) userIni.DeleteKey(place.Group, place.Chart);
        if (userIni.ValueExists(titleSection, place.Chart)) userIni.DeleteKey(titleSection, place.Chart);
        params.clear();
        title.clear();
    }
    if (params.isEmpty()) {
        const QString value = siteIni.ReadString(place.Group, place.Chart, QString());
        const qsizetype open = value.indexOf(u'(');
        params = open < 0 ? value : value.left(open);
    }
    if (title.isEmpty()) title = siteIni.ReadString(titleSection, place.Chart, QString());

    TChartParams p;
    p.Title = title;
    p.List = Split(params, u',');
    for (int pos : {0, 2})
        if (p.List.size() > pos && p.List[pos] == kNoTitle) p.List[pos].clear();
    p.LeftUnits = p.List.value(1);
    p.RightUnits = p.List.value(3);
    p.LeftAxisTitle = p.List.value(0) + QStringLiteral("  ") + p.LeftUnits;
    p.RightAxisTitle = p.List.value(2) + QStringLiteral("  ") + p.RightUnits;
    if (!p.List.value(4).trimmed().isEmpty()) p.HeightPercent = StrToInt(p.List[4]);
    p.Left.Max = Limit(p.List, 6);
    p.Left.Min = Limit(p.List, 5);
    p.Right.Max = Limit(p.List, 8);
    p.Right.Min = Limit(p.List, 7);
    return p;
}

QString SavedChartParams(QStringList list, const QString& leftUnits, const QString& rightUnits, int heightPercent,
                         double leftMin, double leftMax, double rightMin, double rightMax) {
    while (list.size() < 5) list << QString();
    for (int pos : {0, 2})
        if (list[pos].isEmpty()) list[pos] = kNoTitle;
    list[1] = leftUnits;
    list[3] = rightUnits;
    list[4] = QString::number(heightPercent);
    const auto put = [&](int pos, double value) {
        if (list.size() > pos) list[pos] = FloatToStrF(value, 6, 3, Formats());
    };
    put(6, leftMax);
    put(5, leftMin);
    put(8, rightMax);
    put(7, rightMin);
    return list.join(u',');
}

void StoreChartParams(const TChartPlace& place, TIniFile& userIni, const QString& params) {
    userIni.WriteString(place.Group, place.Chart, params);
}

}  // namespace faldmark
