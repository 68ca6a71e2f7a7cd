// Sessions: random tokens, the idle and the absolute limit on a fake clock,
// the bound on their number, and the cookie that carries them.
#include <gtest/gtest.h>

#include <cctype>
#include <regex>
#include <set>

#include "fakeclock.h"
#include "web/auth/sessions.h"

using namespace webauth;
using namespace std::chrono_literals;

// Fifty tokens are created; each must be 64 lower-case hex digits, and the set's size of 50 shows
// that no two are equal. Any token one character shorter, one character longer, or upper-cased
// must be rejected.
TEST(Sessions, TokensAre64RandomHexDigitsAndValidOnlyWhenIssued) {
    SessionStore store;
    std::set<std::string> tokens;
    for (int i = 0; i < 50; ++i) {
        const std::string t = store.Create();
        EXPECT_TRUE(std::regex_match(t, std::regex("[0-9a-f]{64}"))) << t;
        tokens.insert(t);
    }
    EXPECT_EQ(tokens.size(), 50u);
    for (const std::string& t : tokens) EXPECT_TRUE(store.Valid(t));
    const std::string one = *tokens.begin();
    EXPECT_FALSE(store.Valid(""));
    EXPECT_FALSE(store.Valid(one.substr(0, 63)));
    EXPECT_FALSE(store.Valid(one + "0"));
    std::string upper = one;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // A token made only of digits is unchanged by upper-casing, so the check is skipped in that
    // case.
    if (upper != one) {
        EXPECT_FALSE(store.Valid(upper));
    }
    // A separate, freshly built store must know none of this store's tokens.
    EXPECT_FALSE(SessionStore().Valid(one)) << "another store knows no token of this one";
}

// Checking `used` at 11 h 59 min counts as use. One minute later `idle` is exactly twelve hours
// old and already invalid, so the idle limit is reached at twelve hours, not after them.
TEST(Sessions, IdleSessionEndsAfterTwelveHoursAndUseKeepsItAlive) {
    FakeClock clock;
    SessionStore store(clock.Fn());
    const std::string used = store.Create(), idle = store.Create();
    clock.now += 11h + 59min;
    EXPECT_TRUE(store.Valid(used));
    clock.now += 1min;  // twelve hours since login, one minute since use
    EXPECT_FALSE(store.Valid(idle));
    EXPECT_TRUE(store.Valid(used));
    clock.now += 11h + 59min;
    EXPECT_TRUE(store.Valid(used));
    // The last use was at 23 h 59 min; twelve more idle hours end the session. Afterwards Count of
    // 0 shows that both sessions were removed, not merely refused.
    clock.now += 12h;
    EXPECT_FALSE(store.Valid(used));
    EXPECT_EQ(store.Count(), 0u) << "expired sessions are dropped";
}

TEST(Sessions, SessionEndsSevenDaysAfterLoginHoweverOftenUsed) {
    FakeClock clock;
    SessionStore store(clock.Fn());
    const std::string token = store.Create();
    // Checking every hour keeps the session from going idle: the 167 checks up to hour 167 pass,
    // and the check at hour 168, seven times 24, must fail.
    for (int hour = 0; hour < 7 * 24 - 1; ++hour) {
        clock.now += 1h;
        ASSERT_TRUE(store.Valid(token)) << "hour " << hour + 1;
    }
    clock.now += 1h;  // exactly seven days
    EXPECT_FALSE(store.Valid(token));
}

TEST(Sessions, DroppedSessionIsGoneOthersStay) {
    SessionStore store;
    const std::string a = store.Create(), b = store.Create();
    store.Drop(a);
    store.Drop("not a token");
    EXPECT_FALSE(store.Valid(a));
    EXPECT_TRUE(store.Valid(b));
}

TEST(Sessions, FullStoreDropsExpiredFirstThenOldest) {
    FakeClock clock;
    // The store holds at most three sessions. `first` is used at minute 3, yet it is the one
    // removed when `fourth` arrives, so eviction goes by login time and not by last use.
    SessionStore store(clock.Fn(), 3);
    const std::string first = store.Create();
    clock.now += 1min;
    const std::string second = store.Create();
    clock.now += 1min;
    const std::string third = store.Create();
    clock.now += 1min;
    EXPECT_TRUE(store.Valid(first));  // use does not save the oldest login
    const std::string fourth = store.Create();
    EXPECT_EQ(store.Count(), 3u);
    EXPECT_FALSE(store.Valid(first));
    EXPECT_TRUE(store.Valid(second));
    EXPECT_TRUE(store.Valid(third));
    EXPECT_TRUE(store.Valid(fourth));

    // Once the three are idle past the limit, a new login pushes out none alive.
    clock.now += 13h;
    // After 13 h every session is past the twelve-hour idle limit. Creating `fresh` clears all of
    // them, leaving a count of 1 and evicting no live session.
    const std::string fresh = store.Create();
    EXPECT_EQ(store.Count(), 1u);
    EXPECT_TRUE(store.Valid(fresh));
}

// Max-Age 604800 is 7 × 86400 seconds, the seven-day absolute limit. Clearing sends an empty value
// with Max-Age=0, and the boolean argument appends Secure in both cases.
TEST(SessionCookie, HeadersCarryTokenAndProtectiveAttributes) {
    const std::string token(64, 'a');
    struct Case {
        std::string header;
        std::string expected;
    } cases[] = {
        {SetCookieHeader(token, false),
         "faldmark_session=" + token + "; Path=/; Max-Age=604800; HttpOnly; SameSite=Strict"},
        {SetCookieHeader(token, true),
         "faldmark_session=" + token + "; Path=/; Max-Age=604800; HttpOnly; SameSite=Strict; Secure"},
        {ClearCookieHeader(false), "faldmark_session=; Path=/; Max-Age=0; HttpOnly; SameSite=Strict"},
        {ClearCookieHeader(true), "faldmark_session=; Path=/; Max-Age=0; HttpOnly; SameSite=Strict; Secure"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.header, c.expected);
    EXPECT_STREQ(SessionStore::kCookieName, "faldmark_session");
}
