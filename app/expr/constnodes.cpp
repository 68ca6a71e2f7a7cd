/*
 * Leaf nodes: a constant returns its stored value at every row, a property node rereads it at each
 * window start, and a built-in name computes it from the state.
 */
#include "expr/constnodes.h"

#include "expr/evalstate.h"
#include "expr/exprerror.h"
#include "expr/exprsite.h"
#include "util/textutil.h"

namespace faldmark {

float TExprConst::EvalFirst(uint8_t&) { return Value; }

float TExprConst::EvalAt(int32_t, uint8_t&) { return Value; }

float TExprFixed::EvalFirst(uint8_t&) {
    if (!State.CurrentAirspace)
        throw EExprError("Property " + PropertyName + " read while no airspace is current");
    // An absent key reads as "1"; Value is stored so the inherited EvalAt returns it at every row.
    std::string text = State.CurrentAirspace->ReadProperty(PropertyName, "1");
    double v;
    if (!rillog::ParseNumber(text, v))
        throw EExprError("'" + text + "' is not a valid floating point value (property " + PropertyName + ")");
    Value = static_cast<float>(v);
    return Value;
}

float TExprGlob::Current() const {
    if (PropertyName == "NumDays") return static_cast<float>(State.NumDays);
    // Every other name, Interval included, gives 900.
    return 900.0f;
}

float TExprGlob::EvalFirst(uint8_t&) { return Value = Current(); }

float TExprGlob::EvalAt(int32_t, uint8_t&) { return Value = Current(); }

}  // namespace faldmark
