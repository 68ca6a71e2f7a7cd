// The expression tree: the base of every node and of every function node.
//
// Evaluation passes one validity byte down the tree.  The caller sets it to
// 1; series nodes overwrite it with their row's validity, constants leave it
// alone, and functions pass it on, clear it or set it as each one defines.
// Every result is a 32-bit float.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace faldmark {

class TEvalState;
class TExprAirspace;

class TExpr {
public:
    explicit TExpr(TEvalState& state) : State(state) {}
    virtual ~TExpr() = default;
    TExpr(const TExpr&) = delete;
    TExpr& operator=(const TExpr&) = delete;

    // The value at the first row of the window; fixes the row offsets and
    // the per-window constants that EvalAt uses.
    virtual float EvalFirst(uint8_t& valid);
    // The value at row `row` of the window fixed by the last EvalFirst.
    virtual float EvalAt(int32_t row, uint8_t& valid);
    // Connects series nodes to the series of the airspace that owns the
    // definition.  Called once, right after parsing.
    virtual void Bind(TExprAirspace& owner);
    // Once per load, before the first EvalFirst (counters convert here).
    virtual void Prepare();
    virtual bool IsValid() const;

    // The series names of the tree, pre-order (the node, then its arguments).
    void CollectSeriesNames(std::vector<std::string>& names) const;
    // The property ("~") names of the tree, pre-order; not the built-in names.
    void CollectPropertyNames(std::vector<std::string>& names) const;

    std::vector<std::unique_ptr<TExpr>> Args;

protected:
    TEvalState& State;
};

// Base of every "@" function.
class TExprAtFunc : public TExpr {
public:
    using TExpr::TExpr;
    // Valid with at least MinArgs arguments, all of them valid.
    bool IsValid() const override;
    virtual int32_t MinArgs() const { return 1; }

    float Stored = 0;

protected:
    // Passed as the row to ArgValue for the window's first row.
    static constexpr int32_t kFirst = -1;
    // first(arg k) when row is kFirst, else at(arg k, row).
    float ArgValue(size_t k, int32_t row, uint8_t& valid) {
        return row == kFirst ? Args[k]->EvalFirst(valid) : Args[k]->EvalAt(row, valid);
    }
    // Rows of the window: NumDays x 96.
    int32_t WindowRows() const;
    // A number, a property or a built-in name: the same at every row.
    bool ArgIsConstant(size_t k) const;
};

// A function whose value at the first row and at any other row is worked out
// the same way.
class TExprRowFunc : public TExprAtFunc {
public:
    using TExprAtFunc::TExprAtFunc;
    float EvalFirst(uint8_t& valid) override { return Value(kFirst, valid); }
    float EvalAt(int32_t row, uint8_t& valid) override { return Value(row, valid); }

protected:
    virtual float Value(int32_t row, uint8_t& valid) = 0;
};

}  // namespace faldmark
