/*
 * Leaf nodes that read a series of the owning airspace through a window of its last NumDays x 96
 * rows. Bind finds the series by name, EvalFirst fixes the window start (Offset) and reads its
 * first row, and EvalAt reads later rows from that start, so EvalFirst must come first. Counter
 * nodes rewrite the shared array into increments once per load; table nodes translate each value
 * they read.
 */
#include "expr/seriesnodes.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <typeinfo>

#include "expr/evalstate.h"
#include "expr/exprerror.h"
#include "expr/exprsite.h"
#include "sites/data.h"
#include "util/textutil.h"

namespace faldmark {

TExprSeries::TExprSeries(TEvalState& state, std::string name, bool isTypeA)
    : TExpr(state), SeriesName(std::move(name)), IsTypeA(isTypeA) {}

void TExprSeries::Bind(TExprAirspace& owner) {
    // A name the airspace does not know leaves Series as it was, which is null for a new node, so
    // every row then reads invalid.
    if (TDataSeries* s = owner.FindSeries(SeriesName)) Series = s;
    TExpr::Bind(owner);
}

void TExprSeries::FixOffset() {
    int64_t rows = Series ? static_cast<int64_t>(Series->Values.size()) : 0;
    // The window is the last NumDays x 96 rows: 960 rows and NumDays 5 give Offset 480. A series
    // shorter than the window gives a negative Offset, and its leading rows read invalid.
    int64_t offset = rows - int64_t{State.NumDays} * 96;
    Offset = static_cast<int32_t>(std::clamp<int64_t>(offset, std::numeric_limits<int32_t>::min(),
                                                      std::numeric_limits<int32_t>::max()));
}

std::optional<TSeriesWindow> TExprSeries::WindowOf(const TExpr& node) {
    const std::type_info& type = typeid(node);
    // Only these two exact types qualify; a table series, whose EvalAt translates, or any other
    // subclass gets nothing.
    if (type != typeid(TExprSeries) && type != typeid(TExprRSeries)) return std::nullopt;
    const auto& series = static_cast<const TExprSeries&>(node);
    // An unbound series gives an empty window in which every row reads false.
    if (!series.Series) return TSeriesWindow(nullptr, nullptr, 0, 0);
    return TSeriesWindow(series.Series->Values.data(), series.Series->Flags.data(),
                         static_cast<int64_t>(series.Series->Values.size()), series.Offset);
}

bool TExprSeries::HasRow(int64_t index) const {
    return Series && index >= 0 && index < static_cast<int64_t>(Series->Values.size());
}

float TExprSeries::ReadRow(int64_t index, uint8_t& valid) const {
    if (!HasRow(index)) {
        valid = 0;
        return 0;
    }
    valid = Series->Flags[index] == 1 ? 1 : 0;
    return Series->Values[index];
}

float TExprSeries::EvalFirst(uint8_t& valid) {
    FixOffset();
    return ReadRow(Offset, valid);
}

// The sum is taken in 64 bits, so a large Offset plus row cannot overflow int32.
float TExprSeries::EvalAt(int32_t row, uint8_t& valid) { return ReadRow(int64_t{Offset} + row, valid); }

TExprRSeries::TExprRSeries(TEvalState& state, std::string name, bool isTypeA, bool wide)
    : TExprSeries(state, std::move(name), isTypeA), Wide(wide) {}

void TExprRSeries::Prepare() {
    // The Prepared mark lives on the series itself, so several nodes naming one series convert its
    // array only once.
    if (!Series || Series->Prepared || Series->Values.empty()) return;
    // A jump above the threshold is not a real increase; airspace-message
    // counters wrap at 16 bits, the others at 15.
    const double threshold = IsTypeA ? (Wide ? 65536.0 : 990.0) : (Wide ? 1310720.0 : 19800.0);
    const double wrap = IsTypeA ? 65536.0 : 32768.0;
    std::span<float> v = Series->Values;
    double prev = v[0];
    v[0] = 0;
    for (size_t i = 1; i < v.size(); ++i) {
        const double raw = v[i];
        double d = raw - prev;
        if (d < 0) {
            // As many wraps as it takes to reach 0 or more, in one step, so
            // that an absurd reading cannot keep the loop adding forever.
            d = std::fmod(d, wrap);
            // Type A: prev 65530 and raw 4 give d = -65526; fmod leaves -65526, and adding 65536
            // gives 10.
            if (d < 0) d += wrap;
            d += 0.0;  // no negative zero
        }
        if (d > threshold) {
            // A jump is replaced by the previous row's increment (type A), or by twice that
            // increment, or by 0 when twice it still exceeds the threshold.
            if (IsTypeA)
                d = v[i - 1];
            else
                d = 2.0 * v[i - 1] <= threshold ? 2.0 * v[i - 1] : 0.0;
        }
        // prev keeps the raw reading, because v[i-1] already holds an increment by the time row i
        // is read.
        prev = raw;
        v[i] = static_cast<float>(d);
        if (!IsTypeA && v[i] < 0) throw EExprError("Negative number " + rillog::FormatGeneral(v[i]));
    }
    TExpr::Prepare();
    Series->Prepared = true;
}

TExprTableSeries::TExprTableSeries(TEvalState& state, std::string name, bool isTypeA, const TExprTable* table)
    : TExprSeries(state, std::move(name), isTypeA), Table(table) {}

float TExprTableSeries::Translate(float value) const {
    if (!Table) return value;
    try {
        // A lookup that throws falls back to the raw value, as a node with no table does.
        return Table->Lookup(value);
    } catch (const std::exception&) {
        return value;
    }
}

float TExprTableSeries::EvalFirst(uint8_t& valid) {
    FixOffset();
    if (!HasRow(Offset)) {
        valid = 0;
        return 0;
    }
    return Translate(Series->Values[Offset]);
}

float TExprTableSeries::EvalAt(int32_t row, uint8_t& valid) {
    int64_t index = int64_t{Offset} + row;
    if (!HasRow(index)) {
        valid = 0;
        return 0;
    }
    return Translate(ReadRow(index, valid));
}

}  // namespace faldmark
