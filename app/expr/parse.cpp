/*
 * Tokenizes a definition character by character and builds its tree by recursive descent. SetText
 * must come first: it resets the cursor, caches the owner's code and name and prescreens the
 * characters. The outermost ParseTerm turns an EUnusableDefinition into the recorded problem and a
 * null result; nested calls let it rise to that level.
 */
#include "expr/parse.h"

#include <cstdio>

#include "expr/functable.h"
#include "util/textutil.h"

namespace faldmark {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsNameStart(char c) {
    return c == '#' || c == '%' || (c >= 'A' && c <= 'Z') || c == '^' || (c >= 'a' && c <= 'z') || c == '~';
}

bool IsNameChar(char c) { return IsNameStart(c) || c == '-' || c == '.' || IsDigit(c) || c == '_'; }

// Every character a definition may hold before its end.
bool InLanguage(char c) {
    return c == ' ' || IsNameChar(c) || c == '(' || c == ')' || c == ',' || c == '@';
}

std::string Describe(char c) {
    unsigned char u = static_cast<unsigned char>(c);
    // Printable characters other than the blank are quoted; others, such as a tab, read "code 9".
    if (u > 32 && u < 127) return std::string("\"") + c + "\"";
    char buf[16];
    std::snprintf(buf, sizeof buf, "code %u", u);
    return buf;
}

class DepthGuard {
public:
    // Counts the ParseTerm calls in progress, so only the outermost one catches errors.
    explicit DepthGuard(int& depth) : depth_(depth) { ++depth_; }
    ~DepthGuard() { --depth_; }

private:
    int& depth_;
};

}  // namespace

void TParser::SetText(std::string text) {
    Text = std::move(text);
    Pos = 1;
    Token.clear();
    AirspaceCode = owner_ ? owner_->Code() : std::string();
    AirspaceName = owner_ ? owner_->Name() : std::string();
    problem_.clear();
    // A "$" ends the text; what comes after it is never read.
    for (size_t i = 0; i < Text.size() && Text[i] != '$'; ++i) {
        if (!InLanguage(Text[i])) {
            // Positions are 1-based; the first stray character is recorded, and the outermost
            // ParseTerm then returns null without parsing.
            problem_ = "The character " + Describe(Text[i]) + " at position " + std::to_string(i + 1) +
                       " is not part of the expression language";
            break;
        }
    }
}

char TParser::ReadChar() {
    // Outside the text it answers "$", the end marker, but Pos still advances one step per read.
    char c = Pos >= 1 && static_cast<size_t>(Pos) <= Text.size() ? Text[Pos - 1] : '$';
    ++Pos;
    return c;
}

void TParser::ReadNameCharacters() {
    char c;
    while (IsNameChar(c = ReadChar())) Token += c;
    // The character that ended the name is left for the next token.
    GiveBack();
}

TParser::TokenKind TParser::NextToken() {
    Token.clear();
    for (;;) {
        const char c = ReadChar();
        if (c == '$') return tkEnd;
        if (c == ' ') continue;
        if (IsNameStart(c)) {
            Token += c;
            ReadNameCharacters();
            return tkIdentifier;
        }
        if (IsDigit(c) || c == '.') {
            Token += c;
            char d;
            while (IsDigit(d = ReadChar()) || d == '.') Token += d;
            if (IsNameChar(d)) {
                // 12abc: digits followed by a name are a name.
                Token += d;
                ReadNameCharacters();
                return tkIdentifier;
            }
            GiveBack();
            return tkNumber;
        }
        if (c == '(') return Token = "(", tkOpen;
        if (c == ')') return Token = ")", tkClose;
        if (c == ',') return Token = ",", tkComma;
        if (c == '@') {
            // The name runs to the next "(", blanks included; the "(" is
            // given back for the argument list.
            Token += c;
            for (;;) {
                // Checked before the read, since past the end ReadChar would answer "$" at every
                // call.
                if (static_cast<size_t>(Pos) > Text.size())
                    throw EUnusableDefinition("The function " + Token + " is not followed by \"(\"");
                const char n = ReadChar();
                if (n == '(') {
                    GiveBack();
                    return tkFunction;
                }
                Token += n;
            }
        }
        // Pos - 1 is the 1-based position of c, as ReadChar has moved past it.
        throw EUnusableDefinition("The character " + Describe(c) + " at position " + std::to_string(Pos - 1) +
                                  " is not part of the expression language");
    }
}

std::unique_ptr<TExpr> TParser::ParseTerm() {
    // A nested call lets EUnusableDefinition pass up to the outermost one.
    if (depth_ > 0) {
        DepthGuard guard(depth_);
        return ParseTermHere();
    }
    // A problem found by SetText stops the parse before any token is read.
    if (!problem_.empty()) return nullptr;
    DepthGuard guard(depth_);
    try {
        return ParseTermHere();
    } catch (const EUnusableDefinition& e) {
        problem_ = e.what();
        return nullptr;
    }
}

std::unique_ptr<TExpr> TParser::ParseTermHere() {
    std::unique_ptr<TExpr> node;
    switch (NextToken()) {
        case tkClose:
            // E.g. in "@SUM()" the ")" ends the empty argument list.
            GiveBack();  // the argument list sees it next
            return nullptr;
        case tkFunction:
            node = ParseFunction();
            break;
        case tkIdentifier:
            node = ParseIdentifier();
            break;
        case tkNumber: {
            double v;
            // A number token that does not parse, such as "1.2.3", becomes 1.
            node = std::make_unique<TExprConst>(state_, rillog::ParseNumber(Token, v) ? static_cast<float>(v) : 1.0f);
            break;
        }
        default:
            return nullptr;
    }
    // A function with too few or invalid arguments, e.g. @IF with two, is dropped as null.
    if (node && !node->IsValid()) node.reset();
    return node;
}

std::unique_ptr<TExpr> TParser::ParseFunction() {
    std::unique_ptr<TExprAtFunc> function = MakeFunction(rillog::UpperCase(Token), state_);
    if (!function) return nullptr;
    ParseArguments(*function);
    return function;
}

void TParser::ParseArguments(TExpr& function) {
    NextToken();  // the "(" that the function token gave back
    for (;;) {
        // A null argument is left out, so later arguments move down one index.
        if (std::unique_ptr<TExpr> arg = ParseTerm()) function.Args.push_back(std::move(arg));
        const TokenKind separator = NextToken();
        if (separator == tkClose || separator == tkEnd) break;
    }
}

std::optional<std::string> TParser::SeriesTypeCode(const std::string& name) const {
    // Without an owner no series name resolves.
    if (!owner_) return std::nullopt;
    return owner_->Site().SeriesTypeCode(name);
}

std::unique_ptr<TExpr> TParser::ParseIdentifier() {
    // Exact, case-sensitive names; "numdays" goes on as a series name.
    if (Token == "NumDays" || Token == "Interval") return std::make_unique<TExprGlob>(state_, Token);
    std::string name = Token;
    auto nothingAfterPrefix = [&] {
        return EUnusableDefinition("The name " + Token + " has nothing after its prefix");
    };
    if (name[0] == '~') return std::make_unique<TExprFixed>(state_, name.substr(1));
    if (name[0] == '%') {
        name.erase(0, 1);
        if (name.empty()) throw nothingAfterPrefix();
        // "#" stands for the airspace code: with code AB, "%#T" names series ABT.
        if (name[0] == '#') name = AirspaceCode + name.substr(1);
        std::optional<std::string> type = SeriesTypeCode(name);
        // Unlike a plain name, an unknown table series stops the parse with EExprError.
        if (!type) throw EExprError("Unknown series " + name + " in the table series " + Token);
        // owner_ is non-null here, since SeriesTypeCode found a type; a type code starting with A
        // sets the flag.
        return std::make_unique<TExprTableSeries>(state_, name, type->starts_with('A'),
                                                  owner_->Site().FindTable(name));
    }
    bool counter = false;
    bool wide = false;
    // "^x" is a counter series and "^^x" a wide counter; each prefix must leave a name behind.
    if (name[0] == '^') {
        counter = true;
        name.erase(0, 1);
        if (name.empty()) throw nothingAfterPrefix();
        if (name[0] == '^') {
            wide = true;
            name.erase(0, 1);
            if (name.empty()) throw nothingAfterPrefix();
        }
    }
    if (name[0] == '#') name = AirspaceCode + name.substr(1);
    std::optional<std::string> type = SeriesTypeCode(name);
    // An unknown plain series gives a null node, which the argument list drops.
    if (!type) return nullptr;
    const bool typeA = type->starts_with('A');
    if (counter) return std::make_unique<TExprRSeries>(state_, name, typeA, wide);
    return std::make_unique<TExprSeries>(state_, name, typeA);
}

}  // namespace faldmark
