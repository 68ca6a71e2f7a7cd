// The expression language: the parser that turns a definition text into a
// tree of TExpr nodes.
//
// An expression is one term: a number, a name or a function call such as
// @DIV(2,@SUM(#TEMP1,#TEMP2)).  There are no operators; arithmetic,
// comparison and logic are functions.  Names may carry the prefixes "~"
// (a property of the airspace), "%" (a series read through a lookup table
// of the site), "^" and "^^" (a counter turned into increments per row) and
// "#" (the code of the airspace that owns the definition).
//
// Using it, as a data item does:
//   parser.SetOwner(&airspace); parser.SetText(text);
//   auto tree = parser.ParseTerm();      // null: the definition is unusable
//   tree->CollectSeriesNames(names);     // the airspace creates those series
//   tree->Bind(airspace);
//   tree->CollectPropertyNames(properties);
// Parsing is not re-entrant: function arguments are read from the parser
// while their node is built.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "expr/aggregates.h"
#include "expr/arith.h"
#include "expr/bits.h"
#include "expr/changes.h"
#include "expr/constnodes.h"
#include "expr/evalstate.h"
#include "expr/expr.h"
#include "expr/exprerror.h"
#include "expr/exprsite.h"
#include "expr/logic.h"
#include "expr/seriesnodes.h"

namespace faldmark {

// A definition that cannot be read at all: a character outside the language,
// an "@" name without "(", a prefix with no name after it.  ParseTerm turns
// it into a null tree; the reason stays in Problem().
class EUnusableDefinition : public EExprError {
public:
    using EExprError::EExprError;
};

class TParser {
public:
    enum TokenKind : int32_t {
        tkNone = 0,
        tkEnd = 1,
        tkOpen = 2,
        tkClose = 3,
        tkComma = 4,
        tkFunction = 5,
        tkIdentifier = 6,
        tkNumber = 8,
    };

    // Trees made by this parser evaluate against `state`.
    explicit TParser(TEvalState& state) : state_(state) {}
    TParser(const TParser&) = delete;
    TParser& operator=(const TParser&) = delete;

    // The airspace that owns the definitions parsed next: "#" stands for its
    // code and its site knows the series and tables.
    void SetOwner(TExprAirspace* owner) { owner_ = owner; }
    // Starts a definition: Text, Pos 1, the owner's code and name.
    void SetText(std::string text);

    // One term and its arguments; null when it is unusable.  At the top
    // level anything after the first complete term is ignored, but a
    // definition holding a character outside the language is unusable as a
    // whole.  Raises EExprError for a "%" name that is not a series.
    std::unique_ptr<TExpr> ParseTerm();
    // Why the last definition was unusable as a whole; empty when it was not.
    const std::string& Problem() const { return problem_; }

    // The grammar's steps, each reading from Pos.
    TokenKind NextToken();
    std::unique_ptr<TExpr> ParseFunction();
    std::unique_ptr<TExpr> ParseIdentifier();
    // Reads "(" and the arguments up to ")" or the end; any token between
    // two arguments separates them, and unusable arguments are left out.
    void ParseArguments(TExpr& function);

    std::string Text;
    int32_t Pos = 1;    // 1-based position of the next character
    std::string Token;  // the characters of the last token
    std::string AirspaceCode;
    std::string AirspaceName;

private:
    // The character at Pos, or "$" past the end; moves on either way.
    char ReadChar();
    void GiveBack() { --Pos; }
    void ReadNameCharacters();
    std::unique_ptr<TExpr> ParseTermHere();
    std::optional<std::string> SeriesTypeCode(const std::string& name) const;

    TEvalState& state_;
    TExprAirspace* owner_ = nullptr;
    int depth_ = 0;
    std::string problem_;
};

}  // namespace faldmark
