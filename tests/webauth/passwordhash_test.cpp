// The password hash: the right password verifies, any other does not, and a
// damaged stored hash verifies nothing.
#include <gtest/gtest.h>

#include "web/auth/passwordhash.h"

using namespace webauth;

namespace {

// Flips the byte at `at` to 'A', or to 'B' when it already is 'A', so the result always differs
// from the input in exactly that one place; `at` must lie inside the string.
std::string OneCharacterChanged(std::string s, std::size_t at) {
    s[at] = s[at] == 'A' ? 'B' : 'A';
    return s;
}

}  // namespace

TEST(PasswordHash, RightPasswordVerifiesAndNearMissesDoNot) {
    const std::string hash = HashPassword("barn door 42");
    // With a start position of 0, rfind only finds a match that begins at offset 0, so this checks
    // that the hash starts with the argon2id prefix. The next line checks that the password text
    // itself appears nowhere in the hash.
    EXPECT_EQ(hash.rfind("$argon2id$", 0), 0u) << hash;
    EXPECT_EQ(hash.find("barn door 42"), std::string::npos);
    EXPECT_TRUE(VerifyPassword(hash, "barn door 42"));
    for (const char* wrong : {"barn door 4", "barn door 42 ", "Barn door 42", "", "barn door 42\n"})
        EXPECT_FALSE(VerifyPassword(hash, wrong)) << '"' << wrong << '"';
}

TEST(PasswordHash, SamePasswordGetsAnotherSaltEachTime) {
    const std::string a = HashPassword("pig house 7"), b = HashPassword("pig house 7");
    EXPECT_NE(a, b);
    EXPECT_TRUE(VerifyPassword(a, "pig house 7"));
    EXPECT_TRUE(VerifyPassword(b, "pig house 7"));
}

TEST(PasswordHash, PasswordWithNulAndNonAsciiBytesIsHashedWhole) {
    // The explicit length keeps the NUL and the bytes after it, which the plain C-string
    // constructor would cut off at the NUL.
    const std::string pw("st\xc3\xa4ll\0tail", 10);
    const std::string hash = HashPassword(pw);
    EXPECT_TRUE(VerifyPassword(hash, pw));
    // The six-byte view is the password up to its NUL; it must fail, so a hasher that stopped at
    // the NUL would be caught.
    EXPECT_FALSE(VerifyPassword(hash, std::string_view("st\xc3\xa4ll", 6)));  // cut at the NUL
}

TEST(PasswordHash, DamagedStoredHashVerifiesNothing) {
    const std::string hash = HashPassword("broiler barn");
    // Damaged forms: empty, the bare password, the hash cut short by five characters, one
    // character altered, a trailing NUL plus an extra byte, and a string of nothing but
    // separators.
    const std::string damaged[] = {
        "",
        "broiler barn",
        hash.substr(0, hash.size() - 5),
        OneCharacterChanged(hash, hash.size() - 10),  // inside the hash proper
        hash + std::string(1, '\0') + "x",
        std::string(200, '$'),
    };
    for (const std::string& stored : damaged) EXPECT_FALSE(VerifyPassword(stored, "broiler barn")) << stored;
}
