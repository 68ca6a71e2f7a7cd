// Setting the web password: on a pseudo-terminal answering the two prompts
// (nothing typed is echoed, the terminal gets its echo back even after
// Ctrl-C), without a terminal (refused), and from a file.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "tempdir.h"
#include "web/auth/passwordhash.h"
#include "web/auth/passwordstore.h"
#include "web/auth/setpassword.h"

using namespace webauth;

namespace {

// The prompt program on the slave side of a new pseudo-terminal.
class PtySession {
public:
    PtySession() {
        // forkpty starts a child whose controlling terminal and standard streams are the slave
        // side of a new pseudo-terminal, while the parent keeps the master. If exec fails, the
        // child exits with 127. If forkpty fails, pid_ stays negative and Started() reports false.
        pid_ = forkpty(&master_, nullptr, nullptr, nullptr);
        if (pid_ == 0) {
            execl(SETPASSWORD_PROMPT, SETPASSWORD_PROMPT, static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    ~PtySession() {
        // A child that Finish did not reap, for example after a failed ASSERT, is killed and
        // waited for, so no prompt program outlives the test; the master is closed afterwards.
        if (pid_ > 0 && !reaped_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (master_ >= 0) close(master_);
    }
    bool Started() const { return pid_ > 0; }
    int Master() const { return master_; }
    const std::string& Transcript() const { return transcript_; }

    // Reads until text has shown after what earlier waits consumed.
    bool WaitFor(const std::string& text) {
        for (;;) {
            // The search starts at consumed_, so text already matched by an earlier wait cannot
            // satisfy a later one. The method returns false once ReadSome gives up, whether from a
            // 30 s silence or from the end of output.
            const std::size_t at = transcript_.find(text, consumed_);
            if (at != std::string::npos) {
                consumed_ = at + text.size();
                return true;
            }
            if (!ReadSome()) return false;
        }
    }
    // Being an ASSERT in a void function, a short write only returns from Type; the test itself
    // goes on.
    void Type(const std::string& keys) { ASSERT_EQ(write(master_, keys.data(), keys.size()), ssize_t(keys.size())); }
    // Reads to the end and returns the wait status.
    int Finish() {
        // Draining the master before waitpid gets all output into the transcript. Setting reaped_
        // stops the destructor from killing or waiting for the child again.
        while (ReadSome()) {
        }
        int status = -1;
        waitpid(pid_, &status, 0);
        reaped_ = true;
        return status;
    }

private:
    bool ReadSome() {
        pollfd p{master_, POLLIN, 0};
        // The 30 s poll timeout keeps a hung prompt program from blocking the test forever.
        if (poll(&p, 1, 30000) <= 0) return false;
        char buf[512];
        const ssize_t n = read(master_, buf, sizeof buf);  // EIO once the program has gone
        if (n <= 0) return false;
        transcript_.append(buf, static_cast<std::size_t>(n));
        return true;
    }
    int master_ = -1;
    pid_t pid_ = -1;
    bool reaped_ = false;
    std::string transcript_;
    // Offset in transcript_ just after the text matched by the last successful WaitFor.
    std::size_t consumed_ = 0;
};

// Same arrangement as the store tests, with the registry file directly in the temporary folder, so
// RegistryExists shows whether anything was written.
class SetPasswordTest : public ::testing::Test {
protected:
    void SetUp() override { setenv("FALDMARK_REGISTRY", registry.c_str(), 1); }
    void TearDown() override { unsetenv("FALDMARK_REGISTRY"); }
    bool RegistryExists() const {
        struct stat st;
        return stat(registry.c_str(), &st) == 0;
    }
    TempDir dir;
    std::string registry = dir.file("registry.reg");
};

}  // namespace

// Each case gets its own folder, and the child reads the variable when it starts, so a hash stored
// by one case cannot affect the next. The transcript is everything the terminal showed, so finding
// a typed answer in it means it was echoed.
TEST_F(SetPasswordTest, TerminalAnswersTable) {
    struct Case {
        std::string first, second;
        int status;
        std::string message;
    } cases[] = {
        {"cattle-shed-9", "cattle-shed-9", 0, "The web password is set"},
        {"cattle shed 9 \xc3\xa4", "cattle shed 9 \xc3\xa4", 0, "The web password is set"},
        {"cattle-shed-9", "cattle-shed-8", 1, "the two passwords differ"},
        {"short7!", "short7!", 1, "shorter than 8 characters"},
        // Seven characters in fourteen bytes.
        {"\xc3\xa4\xc3\xb6\xc3\xbc\xc3\xa4\xc3\xb6\xc3\xbc\xc3\xa4", "\xc3\xa4\xc3\xb6\xc3\xbc\xc3\xa4\xc3\xb6\xc3\xbc\xc3\xa4",
         1, "shorter than 8 characters"},
        {"", "", 1, "the password is empty"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first + " / " + c.second);
        TempDir caseDir;
        const std::string caseRegistry = caseDir.file("registry.reg");
        // Set before PtySession forks, so the child inherits this case's registry path, overriding
        // the fixture's.
        setenv("FALDMARK_REGISTRY", caseRegistry.c_str(), 1);
        PtySession pty;
        ASSERT_TRUE(pty.Started());
        ASSERT_TRUE(pty.WaitFor("New web password: ")) << pty.Transcript();
        pty.Type(c.first + "\n");
        ASSERT_TRUE(pty.WaitFor("The same password again: ")) << pty.Transcript();
        pty.Type(c.second + "\n");
        const int status = pty.Finish();
        ASSERT_TRUE(WIFEXITED(status)) << pty.Transcript();
        EXPECT_EQ(WEXITSTATUS(status), c.status) << pty.Transcript();
        EXPECT_NE(pty.Transcript().find(c.message), std::string::npos) << pty.Transcript();
        for (const std::string& typed : {c.first, c.second}) {
            // Empty answers are skipped because searching for an empty string always matches at
            // offset 0.
            if (!typed.empty()) {
                EXPECT_EQ(pty.Transcript().find(typed), std::string::npos) << "echoed: " << typed;
            }
        }

        // The test process reads the same file as the child, because FALDMARK_REGISTRY still names
        // caseRegistry.
        const std::string stored = StoredPasswordHash();
        if (c.status == 0) {
            EXPECT_TRUE(VerifyPassword(stored, c.first)) << stored;
            std::ifstream in(caseRegistry);
            std::stringstream text;
            text << in.rdbuf();
            // Besides verifying, the raw file must not contain the typed password as text.
            EXPECT_EQ(text.str().find(c.first), std::string::npos);
        } else {
            EXPECT_EQ(stored, "");
        }
    }
}

// The master and the slave share one set of terminal attributes, so tcgetattr on the master shows
// the prompt's settings. With ISIG set, the terminal turns \x03 into SIGINT. The child must die
// from that signal, yet leave ECHO on and create no registry file.
TEST_F(SetPasswordTest, InterruptAtThePromptGivesTheTerminalItsEchoBack) {
    PtySession pty;
    ASSERT_TRUE(pty.Started());
    ASSERT_TRUE(pty.WaitFor("New web password: ")) << pty.Transcript();
    termios during{};
    ASSERT_EQ(tcgetattr(pty.Master(), &during), 0);
    EXPECT_EQ(during.c_lflag & ECHO, 0u) << "echo is off while the password is typed";
    pty.Type("half a pass");
    pty.Type("\x03");  // Ctrl-C
    const int status = pty.Finish();
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << status;
    termios after{};
    ASSERT_EQ(tcgetattr(pty.Master(), &after), 0);
    EXPECT_NE(after.c_lflag & ECHO, 0u) << "echo is back on";
    EXPECT_EQ(pty.Transcript().find("half a pass"), std::string::npos);
    EXPECT_FALSE(RegistryExists());
}

TEST_F(SetPasswordTest, WithoutTerminalOrFileItRefuses) {
    const std::string output = dir.file("output.txt");
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // setsid puts the child in a new session with no controlling terminal, and stdin becomes
        // /dev/null, so the program has neither a terminal nor a file to read from. Its stdout and
        // stderr go to a file that is checked afterwards for the refusal and the hint to use
        // --password-file.
        setsid();  // no controlling terminal
        const int in = open("/dev/null", O_RDONLY), out = open(output.c_str(), O_WRONLY | O_CREAT, 0600);
        dup2(in, 0);
        dup2(out, 1);
        dup2(out, 2);
        execl(SETPASSWORD_PROMPT, SETPASSWORD_PROMPT, static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = -1;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    std::ifstream in(output);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("no terminal"), std::string::npos) << text.str();
    EXPECT_NE(text.str().find("--password-file"), std::string::npos) << text.str();
    EXPECT_FALSE(RegistryExists());
}

// Only the first line counts and its CR is dropped, while inner and edge spaces are kept. A
// 2000-character line exceeds the 1024 limit, and "-" marks the case where no file is created at
// all.
TEST_F(SetPasswordTest, PasswordFileTable) {
    struct Case {
        std::string content;  // no file at all when "-"
        int status;
        std::string stored;   // the password that must verify
        std::string message;
    } cases[] = {
        {"barn-password-1\n", 0, "barn-password-1", ""},
        {"barn-password-1", 0, "barn-password-1", ""},
        {"windows-line-2\r\nsecond line\n", 0, "windows-line-2", ""},
        {"  spaces kept  \n", 0, "  spaces kept  ", ""},
        {"", 1, "", "is empty"},
        {"\n", 1, "", "the password is empty"},
        {"tiny12\n", 1, "", "shorter than 8 characters"},
        {std::string(2000, 'p') + "\n", 1, "", "longer than 1024"},
        {"-", 1, "", "cannot read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content.substr(0, 40));
        TempDir caseDir;
        setenv("FALDMARK_REGISTRY", caseDir.file("registry.reg").c_str(), 1);
        // For "-", the path names a file that is never written; otherwise Write creates the file
        // and its path is used.
        const std::string file = c.content == "-" ? caseDir.file("missing") : caseDir.Write("pw", c.content);
        std::ostringstream out, err;
        EXPECT_EQ(RunSetPassword(file, out, err), c.status) << err.str();
        if (c.status == 0) {
            EXPECT_TRUE(VerifyPassword(StoredPasswordHash(), c.stored));
            // The line's end is not part of the password, so the stored password followed by a
            // newline must fail.
            EXPECT_FALSE(VerifyPassword(StoredPasswordHash(), c.stored + "\n"));
            EXPECT_EQ(err.str(), "");
        } else {
            EXPECT_EQ(StoredPasswordHash(), "");
            EXPECT_NE(err.str().find(c.message), std::string::npos) << err.str();
        }
        // The first line is the text up to the first CR or LF. Lines shorter than three characters
        // are skipped, because their text, the empty string included, could turn up in ordinary
        // messages.
        const std::string firstLine = c.content.substr(0, c.content.find_first_of("\r\n"));
        if (c.content != "-" && firstLine.size() >= 3) {
            EXPECT_EQ(out.str().find(firstLine), std::string::npos) << "the password was printed";
            EXPECT_EQ(err.str().find(firstLine), std::string::npos) << "the password was printed";
        }
    }
}
