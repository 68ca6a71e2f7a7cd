/*
 * Default node behaviour walks the argument list recursively; function nodes check their arity and
 * size their window from the shared NumDays.
 */
#include "expr/expr.h"

#include <algorithm>
#include <limits>

#include "expr/constnodes.h"
#include "expr/evalstate.h"
#include "expr/seriesnodes.h"

namespace faldmark {

float TExpr::EvalFirst(uint8_t&) { return 0; }

float TExpr::EvalAt(int32_t, uint8_t&) { return 0; }

void TExpr::Bind(TExprAirspace& owner) {
    for (auto& a : Args) a->Bind(owner);
}

void TExpr::Prepare() {
    for (auto& a : Args) a->Prepare();
}

bool TExpr::IsValid() const { return true; }

void TExpr::CollectSeriesNames(std::vector<std::string>& names) const {
    // dynamic_cast also matches any class derived from TExprSeries.
    if (auto* s = dynamic_cast<const TExprSeries*>(this)) names.push_back(s->SeriesName);
    for (auto& a : Args) a->CollectSeriesNames(names);
}

void TExpr::CollectPropertyNames(std::vector<std::string>& names) const {
    // TExprGlob derives from TExprFixed, so it is excluded by hand to keep NumDays and Interval
    // out.
    if (auto* f = dynamic_cast<const TExprFixed*>(this); f && !dynamic_cast<const TExprGlob*>(this))
        names.push_back(f->PropertyName);
    for (auto& a : Args) a->CollectPropertyNames(names);
}

bool TExprAtFunc::IsValid() const {
    if (static_cast<int64_t>(Args.size()) < MinArgs()) return false;
    return std::all_of(Args.begin(), Args.end(), [](auto& a) { return a->IsValid(); });
}

int32_t TExprAtFunc::WindowRows() const {
    // Multiplied in 64 bits so a huge NumDays cannot overflow; e.g. 30 days give 2880 rows, a
    // negative count 0.
    int64_t n = int64_t{State.NumDays} * 96;
    return static_cast<int32_t>(std::clamp<int64_t>(n, 0, std::numeric_limits<int32_t>::max()));
}

bool TExprAtFunc::ArgIsConstant(size_t k) const {
    // TExprFixed and TExprGlob derive from TExprConst, so properties and built-in names count as
    // constant.
    return dynamic_cast<const TExprConst*>(Args[k].get()) != nullptr;
}

}  // namespace faldmark
