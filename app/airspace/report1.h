// Report data items: a named expression that belongs to one airspace.  A
// TDataItem is a chart series (and the base of a report column); a TReportDI
// is a report column with its display parameters and the daily, batch and
// model values the airspace computes for it.
//
// A column is defined by one key of [Report Columns] (site.ini, else the
// templates file):  name=expression[decimals,units,description,r3,r4,model]
#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "expr/expr.h"

namespace faldmark {

class TAirspace;

// The parameter block of a column definition.  Every parameter is optional
// from the right.
struct TColumnParams {
    int Decimals = 1;  // 1 also when the text is not an integer
    QString Units;
    QString Description;
    std::optional<int> Reserved3, Reserved4;  // absent or empty: none
    QString ModelName;
};

// The definition without its first "[...]" part: the expression text.
QString ColumnExpression(const QString& definition);
// The parameter block between the first "[" and the first "]", split at
// commas (one comma at its very start dropped).  Throws ConvertError when
// parameter 3 or 4 is present, not empty and not an integer.
TColumnParams ReadColumnParams(const QString& definition);
// The name up to, not including, its first "_" (empty when it begins with "_").
QString ShortNameOf(const QString& name);

class TDataItem {
public:
    // Parses the definition's expression for the airspace; the airspace gets
    // the series and properties the expression reads.  A definition that
    // does not parse leaves Failed set and Expr null.  Throws EExprError for
    // a table series ("%") of a series the site does not have.
    TDataItem(TAirspace& airspace, const QString& definition, const QString& name);
    virtual ~TDataItem();
    TDataItem(const TDataItem&) = delete;
    TDataItem& operator=(const TDataItem&) = delete;

    QString Name;       // the full name: the key of the definition
    QString ShortName;  // column headers and batch files use it
    std::unique_ptr<TExpr> Expr;
    bool Failed = true;

protected:
    TDataItem() = default;
    void Create(TAirspace& airspace, const QString& definition, const QString& name);
};

class TReportDI : public TDataItem {
public:
    enum ModelKind { kModelLow = 0, kModelValue = 1, kModelHigh = 2 };

    // The parameter block is read first, so a column whose block is broken
    // (ConvertError) adds nothing to the airspace.
    TReportDI(TAirspace& airspace, const QString& definition, const QString& name);

    // ModelIndex := the indices of ModelName + "Low", ModelName and
    // ModelName + "High" among a model's series names (ignoring case), -1
    // for each one absent; all -1 without a model name.
    void LookUpModel(const QStringList& modelNames);
    bool HasModelName() const { return !ModelName.isEmpty(); }

    std::array<int32_t, 3> ModelIndex{-1, -1, -1};
    QString Units;
    QString Description;
    // The longest cell text of this column so far (views and batches).
    QString WidestText;
    QString ModelName;
    int32_t Decimals = 1;
    double Reserved3 = -1, Reserved4 = -1;
    // Model low, value and high per day since the batch start.
    std::array<std::vector<float>, 3> ModelValues;
    // One value per day of a batch being defined.
    std::vector<float> BatchValues;
    // One value per day of the report range, and whether it is valid.
    std::vector<float> DailyValues;
    std::vector<uint8_t> DailyValid;
};

}  // namespace faldmark
