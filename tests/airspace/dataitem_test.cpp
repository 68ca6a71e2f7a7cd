// Report column definitions: the expression, the parameter block and the
// short name.
#include <gtest/gtest.h>

#include "airspace/report1.h"
#include "platform/error.h"
#include "qtprint.h"

using namespace faldmark;

// Each case checks both readers: ColumnExpression drops only the bracketed block and keeps any
// text after it, and ReadColumnParams takes fields by position, so missing fields give 1 decimal,
// empty strings and no reserved values.
TEST(ColumnDefinition, ExpressionAndParameterBlock) {
    struct Case {
        const char* definition;
        const char* expression;
        int decimals;
        const char *units, *description;
        std::optional<int> r3, r4;
        const char* model;
    } cases[] = {
        {"@TOTAL(^WATER)[0,l,Water per day]", "@TOTAL(^WATER)", 0, "l", "Water per day", {}, {}, ""},
        {"@AVE(#TEMP)", "@AVE(#TEMP)", 1, "", "", {}, {}, ""},
        {"@AVE(#TEMP)[]", "@AVE(#TEMP)", 1, "", "", {}, {}, ""},
        {"A[x,C]", "A", 1, "C", "", {}, {}, ""},  // decimals that are no integer: 1
        {"A[,3,C]", "A", 3, "C", "", {}, {}, ""},  // one leading comma dropped
        {"A[2,,,,]", "A", 2, "", "", {}, {}, ""},
        {"A[2,%,Humidity,5,-7,RH]", "A", 2, "%", "Humidity", 5, -7, "RH"},
        {"@SUM(A,B)[1,C]tail", "@SUM(A,B)tail", 1, "C", "", {}, {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.definition);
        EXPECT_EQ(ColumnExpression(c.definition), c.expression);
        // The parameters are read from the whole definition, not from the expression returned
        // above.
        const TColumnParams p = ReadColumnParams(c.definition);
        EXPECT_EQ(p.Decimals, c.decimals);
        EXPECT_EQ(p.Units, c.units);
        EXPECT_EQ(p.Description, c.description);
        EXPECT_EQ(p.Reserved3, c.r3);
        EXPECT_EQ(p.Reserved4, c.r4);
        EXPECT_EQ(p.ModelName, c.model);
    }
    // Unlike decimals, which fall back to 1 when not an integer, a fourth or fifth field that is
    // not a whole number makes ReadColumnParams throw.
    EXPECT_THROW(ReadColumnParams("A[2,,,x]"), ConvertError);
    EXPECT_THROW(ReadColumnParams("A[2,,,1,2.5]"), ConvertError);
}

// The short name is the text before the first underscore; a name without one stays whole, and a
// leading underscore gives an empty name.
TEST(ColumnDefinition, ShortNames) {
    EXPECT_EQ(ShortNameOf("Feed_Total"), "Feed");
    EXPECT_EQ(ShortNameOf("Feed"), "Feed");
    EXPECT_EQ(ShortNameOf("_Feed"), "");
    EXPECT_EQ(ShortNameOf("A_B_C"), "A");
}
