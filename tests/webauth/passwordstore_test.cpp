// The stored password hash lives in the settings file, which never holds the
// password's text and stays readable by its owner only.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>

#include "tempdir.h"
#include "testfiles.h"
#include "web/auth/passwordhash.h"
#include "web/auth/passwordstore.h"

using namespace webauth;

namespace {

// FALDMARK_REGISTRY is pointed at a registry file in a fresh temporary folder before each test and
// removed afterwards, so no test touches the real settings or sees another test's file. `registry`
// is declared after `dir` because members are initialised in declaration order and it needs the
// folder.
class PasswordStoreTest : public ::testing::Test {
protected:
    void SetUp() override { setenv("FALDMARK_REGISTRY", registry.c_str(), 1); }
    void TearDown() override { unsetenv("FALDMARK_REGISTRY"); }
    TempDir dir;
    std::string registry = dir.file("config/registry.reg");
};

}  // namespace

TEST_F(PasswordStoreTest, NoPasswordSetReadsEmptyAndCreatesNothing) {
    // With nothing stored the read gives an empty string, and the failing stat shows that reading
    // alone never creates the settings file.
    EXPECT_EQ(StoredPasswordHash(), "");
    struct stat st;
    EXPECT_NE(stat(registry.c_str(), &st), 0);
}

TEST_F(PasswordStoreTest, HashIsStoredUnderWebSettingsWithoutThePassword) {
    const std::string hash = HashPassword("cow shed password");
    ASSERT_TRUE(StorePasswordHash(hash));
    EXPECT_EQ(StoredPasswordHash(), hash);
    EXPECT_TRUE(VerifyPassword(StoredPasswordHash(), "cow shed password"));

    // The file is checked as text: the Web settings key header, a value line quoting the hash, and
    // no trace of the plain password.
    const std::string text = ReadBytes(registry);
    EXPECT_NE(text.find("[HKEY_CURRENT_USER\\Software\\Vostrel Apps\\Faldmark\\Settings\\Web]"), std::string::npos)
        << text;
    EXPECT_NE(text.find("\"PasswordHash\"=\"" + hash + "\""), std::string::npos) << text;
    EXPECT_EQ(text.find("cow shed password"), std::string::npos);
    struct stat st;
    ASSERT_EQ(stat(registry.c_str(), &st), 0);
    // Masking with 0777 drops the file-type bits, so only the permissions are compared: read and
    // write for the owner, nothing for anyone else.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(PasswordStoreTest, NewHashReplacesOldAndOtherSettingsStay) {
    // The prepared file holds an unrelated NumDays value under the parent key and an old hash
    // under the Web key; storing must replace only the hash.
    dir.Write("config/registry.reg",
              "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Vostrel Apps\\Faldmark\\Settings]\n\"NumDays\"=dword:00000007\n\n"
              "[HKEY_CURRENT_USER\\Software\\Vostrel Apps\\Faldmark\\Settings\\Web]\n\"PasswordHash\"=\"old\"\n");
    ASSERT_TRUE(StorePasswordHash("$argon2id$new"));
    EXPECT_EQ(StoredPasswordHash(), "$argon2id$new");
    const std::string text = ReadBytes(registry);
    EXPECT_NE(text.find("\"NumDays\"=dword:00000007"), std::string::npos) << text;
    EXPECT_EQ(text.find("\"old\""), std::string::npos) << text;
}

TEST_F(PasswordStoreTest, HashStoredWithAnotherTypeCountsAsNoPassword) {
    // A PasswordHash stored as a dword instead of a string must read back as no password at all.
    dir.Write("config/registry.reg",
              "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Vostrel Apps\\Faldmark\\Settings\\Web]\n"
              "\"PasswordHash\"=dword:00000001\n");
    EXPECT_EQ(StoredPasswordHash(), "");
}

TEST_F(PasswordStoreTest, UnwritableSettingsFailWithoutThrowing) {
    // The settings file's place is a file, not a folder.
    dir.Write("config", "not a folder");
    EXPECT_FALSE(StorePasswordHash("$argon2id$x"));
}
