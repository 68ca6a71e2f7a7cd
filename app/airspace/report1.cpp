/*
 * Reads report column definitions. The bracketed parameter block gives decimals, units,
 * description, two reserved integers and a model name, and the remaining text is the expression.
 * TDataItem parses that expression with the airspace's parser and registers its series and
 * properties with the airspace. TReportDI reads the parameters before doing the same. LookUpModel
 * maps the model name to model file columns for low, value and high.
 */
#include "airspace/report1.h"

#include "airspace/airspace.h"
#include "expr/evalstate.h"
#include "expr/parse.h"
#include "platform/datetime.h"
#include "platform/error.h"
#include "platform/helpers.h"

namespace faldmark {

namespace {

// Position 3 or 4. A missing or blank entry gives nullopt, and a non-integer throws with the
// 1-based position, so "x" at index 3 reports "parameter 4".
std::optional<int> ReservedParam(const QStringList& params, int index) {
    if (params.size() <= index || params[index].trimmed().isEmpty()) return std::nullopt;
    bool ok = false;
    const int value = params[index].trimmed().toInt(&ok);
    if (!ok)
        throw ConvertError(QStringLiteral("parameter %1: '%2' is not a valid integer value").arg(index + 1).arg(params[index]));
    return value;
}

}  // namespace

QString ColumnExpression(const QString& definition) { return RemoveBracketed(definition, true); }

TColumnParams ReadColumnParams(const QString& definition) {
    TColumnParams p;
    const QString block = Bracketed(definition, true);
    if (block.isEmpty()) return p;
    const QStringList params = Split(block, u',');
    bool ok = false;
    // The block "2, kg,Feed" gives Decimals 2, Units " kg" with its space kept, and Description
    // "Feed"; decimals that do not read give 1.
    const int decimals = params.value(0).trimmed().toInt(&ok);
    p.Decimals = ok ? decimals : 1;
    p.Units = params.value(1);
    p.Description = params.value(2);
    p.Reserved3 = ReservedParam(params, 3);
    p.Reserved4 = ReservedParam(params, 4);
    p.ModelName = params.value(5);
    return p;
}

QString ShortNameOf(const QString& name) {
    const qsizetype underscore = name.indexOf(u'_');
    // "Feed_Daily" gives "Feed", and a name without an underscore is kept whole.
    return underscore < 0 ? name : name.left(underscore);
}

TDataItem::TDataItem(TAirspace& airspace, const QString& definition, const QString& name) {
    Create(airspace, definition, name);
}

TDataItem::~TDataItem() = default;

void TDataItem::Create(TAirspace& airspace, const QString& definition, const QString& name) {
    Name = name;
    ShortName = ShortNameOf(name);
    TParser& parser = airspace.State().Parser();
    // The owner is set before the text is parsed.
    parser.SetOwner(&airspace.AsExprAirspace());
    parser.SetText(ColumnExpression(definition).toStdString());
    Expr = parser.ParseTerm();
    // A failed parse registers no series or properties.
    Failed = !Expr;
    if (Failed) return;
    std::vector<std::string> names;
    Expr->CollectSeriesNames(names);
    airspace.AddSeries(names);
    // Bind runs only after AddSeries has registered the expression's series.
    Expr->Bind(airspace.AsExprAirspace());
    std::vector<std::string> properties;
    Expr->CollectPropertyNames(properties);
    airspace.AddProperties(properties);
}

TReportDI::TReportDI(TAirspace& airspace, const QString& definition, const QString& name) {
    const TColumnParams p = ReadColumnParams(definition);
    Decimals = p.Decimals;
    Units = p.Units;
    Description = p.Description;
    if (p.Reserved3) Reserved3 = *p.Reserved3;
    if (p.Reserved4) Reserved4 = *p.Reserved4;
    ModelName = p.ModelName;
    Create(airspace, definition, name);
}

void TReportDI::LookUpModel(const QStringList& modelNames) {
    // For the model name "Temp" it seeks "TempLow", "Temp" and "TempHigh", ignoring case, in index
    // order 0, 1, 2; the first match wins.
    static const char* const kSuffix[3] = {"Low", "", "High"};
    for (int k = 0; k < 3; ++k) {
        // An empty model name or no match leaves -1, which callers treat as having no model
        // column.
        ModelIndex[k] = -1;
        if (ModelName.isEmpty()) continue;
        const QString wanted = ModelName + QLatin1String(kSuffix[k]);
        for (qsizetype i = 0; i < modelNames.size(); ++i)
            if (modelNames[i].compare(wanted, Qt::CaseInsensitive) == 0) {
                ModelIndex[k] = static_cast<int32_t>(i);
                break;
            }
    }
}

}  // namespace faldmark
