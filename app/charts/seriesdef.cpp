/*
 * Parses the INI texts that define charts: a series format into kind, width, axis, colour and
 * marker, a chart key into parameters and series names, and a series value into expression and
 * format. FindSeriesDefinition looks a series up by name in site.ini and then in the site's
 * templates, returning the parsed value with the file it came from.
 */
#include "charts/seriesdef.h"

#include "charts/chartcolours.h"
#include "platform/datetime.h"
#include "platform/error.h"
#include "platform/helpers.h"
#include "sites/site.h"

namespace faldmark {

namespace {

// A whole number for a field of the format, or ConvertError naming it.
int FormatField(const QStringList& fields, int pos, const char* name) {
    // value() gives an empty string past the end, so a missing field fails toInt and is told apart
    // by its position; a present but empty field gets the not-a-whole-number message.
    const QString text = fields.value(pos).trimmed();
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok) {
        if (pos >= fields.size())
            throw ConvertError(QStringLiteral("the series format has no %1").arg(QLatin1String(name)));
        throw ConvertError(QStringLiteral("'%1' is not a whole number for the %2").arg(text, QLatin1String(name)));
    }
    return value;
}

}  // namespace

TSeriesFormat TSeriesFormat::Parse(const QString& format) {
    const QStringList fields = Split(format, u',');
    TSeriesFormat f;
    const int kind = FormatField(fields, 0, "series kind");
    if (kind < 0 || kind > 2)
        throw ConvertError(QStringLiteral("%1 is not a series kind (0 line, 1 bar, 2 point)").arg(kind));
    f.SeriesKind = static_cast<Kind>(kind);
    const int widthCode = FormatField(fields, 1, "width");
    // Codes above 10 mean an outlined pointer: 13 gives width 3, outlined.
    f.Width = widthCode <= 10 ? widthCode : widthCode - 10;
    f.Outlined = widthCode > 10;
    // Only the exact text Right, after trimming, picks the right axis; anything else, or no field,
    // leaves the left one.
    f.RightAxis = fields.value(2).trimmed() == QLatin1String("Right");
    f.Colour = ChartColour(FormatField(fields, 3, "colour code"));
    if (fields.size() > 4) {
        const QString special = fields[4].trimmed();
        // Any other fifth field gives no marker; fields after the fifth are ignored.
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
    // Takes everything after the first ( except the last character: A,B(X, Y) gives Params A,B and
    // names X and Y. Empty brackets give no names, and Params is not trimmed.
    const QString names = value.mid(open + 1, value.size() - open - 2);
    if (!names.trimmed().isEmpty())
        for (const QString& name : Split(names, u',')) key.SeriesNames << name.trimmed();
    return key;
}

TSeriesDefinition TSeriesDefinition::Parse(const QString& value) {
    const qsizetype open = value.indexOf(u'[');
    if (open < 0) return {value, QString(), QString()};
    // #TEMP1[0,2,Left,10] gives expression #TEMP1 and format 0,2,Left,10; File stays empty for the
    // caller to set.
    return {value.left(open), value.mid(open + 1, value.size() - open - 2), QString()};
}

std::optional<TSeriesDefinition> FindSeriesDefinition(const TSite& site, const QString& name) {
    const QString section = QStringLiteral("Chart Series");
    QString value = site.SiteIni->ReadString(section, name, QString());
    QString file = QStringLiteral("site.ini");
    // An empty value in site.ini counts as absent and falls through to the templates, which are
    // skipped when the site has none.
    if (value.isEmpty() && site.Templates()) {
        value = site.Templates()->ReadString(section, name, QString());
        file = site.Templates()->FileName();
    }
    if (value.isEmpty()) return std::nullopt;
    TSeriesDefinition definition = TSeriesDefinition::Parse(value);
    definition.File = file;
    return definition;
}

}  // namespace faldmark
