#include "charts/seriesdef.h"

#include "charts/chartcolours.h"
#include "platform/datetime.h"
#include "platform/error.h"
#include "platform/helpers.h"
#include "sites/site.h"

namespace faldmark {

TSeriesFormat TSeriesFormat::Parse(const QString& format) {
    const QStringList fields = Split(format, u',');
    TSeriesFormat f;
    const int kind = StrToInt(fields.value(0));
    if (kind < 0 || kind > 2) throw ConvertError(QStringLiteral("%1 is not a valid series kind").arg(kind));
    f.SeriesKind = static_cast<Kind>(kind);
    const int widthCode = StrToInt(fields.value(1));
    f.Width = widthCode <= 10 ? widthCode : widthCode - 10;
    f.Outlined = widthCode > 10;
    f.RightAxis = fields.value(2).trimmed() == QLatin1String("Right");
    f.Colour = ChartColour(StrToInt(fields.value(3)));
    if (fields.size() > 4) {
        const QString special = fields[4].trimmed();
        f.Marker = special == QLatin1String("GF_DODIRECTION") ? Special::Direction
                   : special == QLatin1String("GF_DOLOSSES")  ? Special::Losses
                                                              : Special::None;
    }
    return f;
}

TChartKey TChartKey::Parse(const QString& value) {
    TChartKey key;
    const qsizetype open = value.indexOf(u'(');
    if (open < 0) {
        key.Params = value;
        return key;
    }
    key.Params = value.left(open);
    const QString names = value.mid(open + 1, value.size() - open - 2);
    if (!names.trimmed().isEmpty())
        for (const QString& name : Split(names, u',')) key.SeriesNames << name.trimmed();
    return key;
}

TSeriesDefinition TSeriesDefinition::Parse(const QString& value) {
    const qsizetype open = value.indexOf(u'[');
    if (open < 0) return {value, QString()};
    return {value.left(open), value.mid(open + 1, value.size() - open - 2)};
}

std::optional<TSeriesDefinition> FindSeriesDefinition(const TSite& site, const QString& name) {
    const QString section = QStringLiteral("Chart Series");
    QString value = site.SiteIni->ReadString(section, name, QString());
    if (value.isEmpty() && site.Templates()) value = site.Templates()->ReadString(section, name, QString());
    if (value.isEmpty()) return std::nullopt;
    return TSeriesDefinition::Parse(value);
}

}  // namespace faldmark
