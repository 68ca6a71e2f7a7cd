// The tokenizer, the prefixes of names and what a parsed tree reports about
// itself.
#include <gtest/gtest.h>

#include "world.h"

namespace faldmark::test {
namespace {

// One tokenizer case. The expected text lists each token as its kind number, a colon and its text,
// ending with the end token, which has no text.
struct TokenCase {
    const char* text;
    const char* tokens;  // kind:text, blank-separated
};

// Blanks inside a token show as "_": "@sum (A,B)" reads the blank before "(" into the function
// token, giving "5:@sum_". "A$B" stops after A at the "$".
const TokenCase kTokenCases[] = {
    {"A-B.c_1", "6:A-B.c_1 1:"},
    {"12abc 1.5 1.2.3", "6:12abc 8:1.5 8:1.2.3 1:"},
    {"@sum (A,B)", "5:@sum_ 2:( 6:A 4:, 6:B 3:) 1:"},
    {"~w %#f ^^#x", "6:~w 6:%#f 6:^^#x 1:"},
    {"A$B", "6:A 1:"},
    {"1.x", "6:1.x 1:"},
};

// Reads at most 20 tokens, so a tokenizer that never reports tkEnd cannot hang the test. A fresh
// World per text keeps parser state apart.
std::string Tokens(const std::string& text) {
    World world;
    TParser& p = world.state.Parser();
    p.SetText(text);
    std::string out;
    for (int i = 0; i < 20; ++i) {
        TParser::TokenKind kind = p.NextToken();
        std::string token = p.Token;
        // Marks blanks so that a blank inside a token is not taken for the separator between
        // tokens.
        for (char& c : token)
            if (c == ' ') c = '_';
        out += (out.empty() ? "" : " ") + std::to_string(kind) + ":" + token;
        if (kind == TParser::tkEnd) break;
    }
    return out;
}

TEST(Tokenizer, ReadsTheTokensOfTheLanguage) {
    for (const TokenCase& c : kTokenCases) EXPECT_EQ(Tokens(c.text), c.tokens) << c.text;
}

// Once the text is used up, each further read keeps returning tkEnd instead of failing.
TEST(Tokenizer, PastTheEndEveryReadIsTheEnd) {
    World world;
    TParser& p = world.state.Parser();
    p.SetText("A");
    p.NextToken();
    EXPECT_EQ(p.NextToken(), TParser::tkEnd);
    EXPECT_EQ(p.NextToken(), TParser::tkEnd);
}

// "^" and "^^" both make a TExprRSeries, differing in Wide. "#TEMP" is expanded to "H1TEMP", "%"
// makes a table node, and "~" a property node that keeps the name as written.
TEST(Parser, PrefixesMakeTheirNodes) {
    World world;
    auto counter = world.Parse("^#TEMP");
    auto* r = dynamic_cast<TExprRSeries*>(counter.get());
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->SeriesName, "H1TEMP");
    EXPECT_FALSE(r->Wide);
    EXPECT_FALSE(r->IsTypeA);

    auto wide = world.Parse("^^m");
    auto* w = dynamic_cast<TExprRSeries*>(wide.get());
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->Wide);
    EXPECT_TRUE(w->IsTypeA);

    auto table = world.Parse("%#FAN");
    auto* t = dynamic_cast<TExprTableSeries*>(table.get());
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->SeriesName, "H1FAN");
    // The node holds the site's table object itself, so the lookup is resolved when parsing.
    EXPECT_EQ(t->Table, world.site.FindTable("H1FAN"));

    auto property = world.Parse("~Weight");
    auto* f = dynamic_cast<TExprFixed*>(property.get());
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->PropertyName, "Weight");
    EXPECT_NE(dynamic_cast<TExprGlob*>(world.Parse("NumDays").get()), nullptr);
}

// Names come out in pre-order as written: "a" keeps its case, and a repeated series ("a" and "A")
// is listed twice. Prefixes are stripped, "#TEMP" becomes "H1TEMP", NumDays is no series, and
// properties are collected on their own.
TEST(Parser, CollectsNamesInPreOrderAndBindsTheSeries) {
    World world;
    auto tree = world.Parse("@SUM(a,@DIV(~Area,^W),NumDays,%FAN,~Weight,#TEMP,A)");
    ASSERT_NE(tree, nullptr);
    std::vector<std::string> series, properties;
    tree->CollectSeriesNames(series);
    tree->CollectPropertyNames(properties);
    EXPECT_EQ(series, (std::vector<std::string>{"a", "W", "FAN", "H1TEMP", "A"}));
    EXPECT_EQ(properties, (std::vector<std::string>{"Area", "Weight"}));
    // Every series node found its series of the airspace, whatever the case.
    auto* first = dynamic_cast<TExprSeries*>(tree->Args[0].get());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Series, world.airspace.FindSeries("A"));
    EXPECT_NE(first->Series, nullptr);
}

TEST(Parser, SaysWhyADefinitionIsUnusable) {
    World world;
    TParser& p = world.state.Parser();
    EXPECT_EQ(world.Parse("@SUM(A,B)+C"), nullptr);
    // The "+" is the tenth character of the definition, the first after a complete term.
    EXPECT_NE(p.Problem().find("\"+\" at position 10"), std::string::npos) << p.Problem();
    EXPECT_EQ(world.Parse("@SUM(A,@MAX"), nullptr);
    EXPECT_NE(p.Problem().find("@MAX is not followed by \"(\""), std::string::npos) << p.Problem();
    EXPECT_EQ(world.Parse("@SUM(A,^^)"), nullptr);
    EXPECT_NE(p.Problem().find("^^ has nothing after its prefix"), std::string::npos) << p.Problem();
    // A definition that is merely wrong (an unknown name) has no such reason.
    EXPECT_EQ(world.Parse("NOSUCH"), nullptr);
    // An unknown name gives a null tree with an empty Problem, so an empty Problem tells that case
    // apart from a syntax failure, and a stale reason is not kept from the previous parse.
    EXPECT_EQ(p.Problem(), "");
    // The parser stays usable after a rejected definition.
    EXPECT_NE(world.Parse("@SUM(A,B)"), nullptr);
}

// A bare TEvalState has no airspace behind it. Series names are dropped from "@SUM(A,2)", leaving
// only the constant, while a table prefix raises EExprError instead.
TEST(Parser, WithoutAnOwnerNoNameIsASeries) {
    TEvalState state;
    TParser& p = state.Parser();
    p.SetText("@SUM(A,2)");
    auto tree = p.ParseTerm();
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->Args.size(), 1u);
    p.SetText("%A");
    EXPECT_THROW(p.ParseTerm(), EExprError);
}

}  // namespace
}  // namespace faldmark::test
