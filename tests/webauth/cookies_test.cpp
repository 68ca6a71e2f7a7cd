// Reading the session cookie out of Cookie headers that anyone may send.
#include <gtest/gtest.h>

#include "web/auth/cookies.h"

using namespace webauth;

TEST(CookieValue, TableOfHeaders) {
    const std::string nul("faldmark_session=abc\0def", 24);
    const std::string longValue(kMaxCookieHeader - 17, 'x');  // exactly the limit with its name
    struct Case {
        std::string header;
        std::optional<std::string> expected;
    } cases[] = {
        {"faldmark_session=abc", "abc"},
        {"a=1; faldmark_session=abc; b=2", "abc"},
        {"  faldmark_session = abc  ;b=2", "abc"},
        {"a=1;faldmark_session=abc", "abc"},
        {"faldmark_session=\"abc\"", "abc"},
        {"faldmark_session=", ""},
        {"", std::nullopt},
        {";;;", std::nullopt},
        {"=abc", std::nullopt},
        {"faldmark_session", std::nullopt},
        {"xfaldmark_session=abc", std::nullopt},
        {"faldmark_sessionx=abc", std::nullopt},
        {"Faldmark_Session=abc", std::nullopt},
        {"other=faldmark_session=abc", std::nullopt},
        // Duplicates: the first well-formed one.
        {"faldmark_session=first; faldmark_session=second", "first"},
        {"faldmark_session=a b; faldmark_session=good", "good"},
        {"faldmark_session=\"unclosed; faldmark_session=good", "good"},
        {"faldmark_session=a\\b; faldmark_session=a,b", std::nullopt},
        {"faldmark_session=\"\"\"", std::nullopt},
        // Control characters and NUL spoil the whole header.
        {nul, std::nullopt},
        {"a=1; faldmark_session=abc\r\nX-Injected: 1", std::nullopt},
        {"faldmark_session=abc\x7f", std::nullopt},
        {"faldmark_session=abc\x01; faldmark_session=def", std::nullopt},
        // 8-bit bytes are no cookie value.
        {"faldmark_session=\xc3\xa4", std::nullopt},
        // Over-long headers are not read at all.
        {"faldmark_session=" + longValue, longValue},
        {"faldmark_session=" + longValue + "x", std::nullopt},
        {"faldmark_session=abc; " + std::string(5000, 'y'), std::nullopt},
    };
    for (const Case& c : cases) {
        std::optional<std::string> got;
        ASSERT_NO_THROW(got = CookieValue(c.header, "faldmark_session"));
        EXPECT_EQ(got, c.expected) << "header: " << c.header.substr(0, 80);
    }
}

TEST(CookieValue, EmptyNameMatchesNothing) {
    EXPECT_EQ(CookieValue("=abc", ""), std::nullopt);
    EXPECT_EQ(CookieValue("a=1", ""), std::nullopt);
}
