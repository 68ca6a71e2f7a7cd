/*
 * Checks the comma-text splitter and joiner against each other. SplitCommaText turns one line into
 * fields by the rules the cases list. QuoteIfNeeded wraps a field in quotes only where splitting
 * would otherwise cut or change it. JoinCommaText must give text that splits back into exactly the
 * fields it was given.
 */
#include "util/commatext.h"

#include <gtest/gtest.h>

using rillog::JoinCommaText;
using rillog::QuoteIfNeeded;
using rillog::SplitCommaText;

// One input line and the fields SplitCommaText must return for it; an empty vector means no fields
// at all, which is not the same as one empty field.
struct SplitCase {
    const char* text;
    std::vector<std::string> fields;
};

TEST(CommaText, SplitsLikeTheStringList) {
    const SplitCase cases[] = {
        {"Date,Time,Temp,RH", {"Date", "Time", "Temp", "RH"}},
        {"  a , b ,c", {"a", "b", "c"}},
        // A blank ends an unquoted field; the rest becomes the next field.
        {"Date,Time,Inside Temp", {"Date", "Time", "Inside", "Temp"}},
        {"Date,Time,\"Inside Temp\"", {"Date", "Time", "Inside Temp"}},
        {"a,,b", {"a", "", "b"}},
        {"a,b,", {"a", "b", ""}},
        {"a,b, ", {"a", "b"}},  // the comma is followed by a blank, not the end
        {"\"say \"\"hi\"\"\",x", {"say \"hi\"", "x"}},
        {"\"a,b\"c,d", {"a,b", "c", "d"}},
        {"\"unterminated", {"unterminated"}},
        {"tab\tsep", {"tab", "sep"}},
        {"", {}},
        {"   ", {}},
        {",", {"", ""}},
    };
    for (const SplitCase& c : cases) EXPECT_EQ(SplitCommaText(c.text), c.fields) << "text: [" << c.text << "]";
}

TEST(CommaText, NulEndsTheText) {
    // The explicit length keeps the NUL and the z after it inside the view, so the result shows
    // that splitting stops at the NUL, not at the view's end.
    EXPECT_EQ(SplitCommaText(std::string_view("x,y\0z", 5)), (std::vector<std::string>{"x", "y"}));
}

TEST(CommaText, HighBytesArePartOfAField) {
    EXPECT_EQ(SplitCommaText("Temp\xe9rature,b"), (std::vector<std::string>{"Temp\xe9rature", "b"}));
}

TEST(CommaText, WritingQuotesWhatReadingWouldSplit) {
    EXPECT_EQ(QuoteIfNeeded("plain"), "plain");
    EXPECT_EQ(QuoteIfNeeded("two words"), "\"two words\"");
    EXPECT_EQ(QuoteIfNeeded("a,b"), "\"a,b\"");
    EXPECT_EQ(QuoteIfNeeded("say \"x\""), "\"say \"\"x\"\"\"");
    std::vector<std::string> fields{"C:\\Data Files", "*.csv", "", "a\"b", "x,y"};
    EXPECT_EQ(SplitCommaText(JoinCommaText(fields)), fields);
    // A lone empty field must be quoted; unquoted it would join to empty text, which splits into
    // no fields.
    EXPECT_EQ(JoinCommaText({""}), "\"\"");
}
