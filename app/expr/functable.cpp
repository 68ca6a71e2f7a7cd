/*
 * Maps upper-case function names to factories of empty function nodes; the parser then fills in
 * the arguments. Lookup is a linear scan of a fixed table, so the first entry with a name wins.
 */
#include "expr/functable.h"

#include "expr/aggregates.h"
#include "expr/arith.h"
#include "expr/bits.h"
#include "expr/changes.h"
#include "expr/logic.h"

namespace faldmark {

namespace {

using Maker = std::unique_ptr<TExprAtFunc> (*)(TEvalState&);

// One instantiation per node type gives each table entry a plain function pointer.
template <class T>
std::unique_ptr<TExprAtFunc> Make(TEvalState& state) {
    return std::make_unique<T>(state);
}

struct FunctionName {
    std::string_view name;
    Maker make;
};

// In the order in which the names are looked up.
constexpr FunctionName kFunctions[] = {
    {"@TOTAL", Make<TExprTotal>},      {"@DAILYTOT", Make<TExprDailyTotal>},
    {"@DAILYMEAN", Make<TExprDailyMean>}, {"@COMBINE", Make<TExprCombine>},
    {"@AVE", Make<TExprAve>},          {"@MIN", Make<TExprMin>},
    {"@MAX", Make<TExprMax>},          {"@RUNTIME", Make<TExprRunTime>},
    {"@MULT", Make<TExprMult>},        {"@DIV", Make<TExprDiv>},
    {"@MOD", Make<TExprMod>},          {"@SUM", Make<TExprSum>},
    {"@CHANGE", Make<TExprChange>},    {"@NEGCHANGE", Make<TExprNegChange>},
    {"@LAST", Make<TExprLast>},        {"@PLUS", Make<TExprSum>},
    {"@MINUS", Make<TExprMinus>},      {"@POWER", Make<TExprPower>},
    {"@LINEAR", Make<TExprLinear>},    {"@BITAND", Make<TExprBitAnd>},
    {"@BITOR", Make<TExprBitOr>},      {"@IF", Make<TExprIf>},
    {"@AND", Make<TExprAnd>},          {"@OR", Make<TExprOr>},
    {"@EQ", Make<TExprEQ>},            {"@NE", Make<TExprNE>},
    {"@GT", Make<TExprGT>},            {"@GE", Make<TExprGE>},
    {"@LT", Make<TExprLT>},            {"@LE", Make<TExprLE>},
};

}  // namespace

std::unique_ptr<TExprAtFunc> MakeFunction(std::string_view upperName, TEvalState& state) {
    // Exact, case-sensitive match: the caller upper-cases first, and a name with trailing blanks
    // matches nothing. @SUM and @PLUS make the same node type.
    for (const auto& f : kFunctions)
        if (f.name == upperName) return f.make(state);
    // Null tells the parser the name is no function.
    return nullptr;
}

}  // namespace faldmark
