/*
 * Runs the encrypter tool through the shell and checks its exit code, its output and the files it
 * leaves. Tool builds the command, sends both output streams to a file and searches that file for
 * the key and the IV on every run. The tests keep their files in folder_ while the output goes to
 * scratch_, so a listing of folder_ is not disturbed by the capture.
 */
#include "FileEncrypterTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <sys/wait.h>

namespace backendthird::test {

namespace {

class FileEncrypterToolTest : public ::testing::Test {
protected:
    struct Run {
        int status;
        std::string output;  // standard output and standard error
    };

    // Runs the tool with the arguments, each quoted.
    Run Tool(const std::vector<std::string>& arguments) const
    {
        std::string command = FILE_ENCRYPTER;
        for (const std::string& argument : arguments) {
            // The single quotes keep the shell from splitting or expanding an argument, which must
            // therefore hold no single quote itself.
            command += " '" + argument + "'";
        }
        const std::filesystem::path output = scratch_.Path() / "output";
        const int status = std::system((command + " >'" + output.string() + "' 2>&1").c_str());
        // std::system returns a wait status, from which the exit code has to be taken. A tool that
        // did not exit normally gives -1, which no test expects.
        Run run{WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(output)};
        // Lowered so that hex digits in either case are found.
        std::string lower = run.output;
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
        EXPECT_EQ(lower.find(KeyHex()), std::string::npos) << "the tool showed the key";
        EXPECT_EQ(lower.find(IvHex()), std::string::npos) << "the tool showed the IV";
        return run;
    }
    std::string File(const std::string& name) const { return (folder_.Path() / name).string(); }

    TempFolder folder_;
    TempFolder scratch_;
};

TEST_F(FileEncrypterToolTest, RoundTripsAFileThatOpensslOpens)
{
    const std::string plain = "{\"Servers\": [{\"name\": \"\xe6\xb5\x8b\xe8\xaf\x95\", \"port\": 7709}]}\n";
    WriteFile(File("config.json"), plain);
    Run run = Tool({"encrypt", File("config.json"), File("configen.json")});
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(ReadFile(File("config.json")), plain);
    // The same input can be compared byte for byte because the key and IV are fixed.
    EXPECT_EQ(ReadFile(File("configen.json")), Encrypt(plain));

    ASSERT_EQ(Openssl(true, File("configen.json"), File("opened")), 0);
    EXPECT_EQ(ReadFile(File("opened")), plain);

    run = Tool({"decrypt", File("configen.json"), File("back.json")});
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(ReadFile(File("back.json")), plain);
    // The exact set also shows that the tool's temporary copy is gone.
    EXPECT_EQ(Entries(folder_.Path()), (std::set<std::string>{"back.json", "config.json", "configen.json", "opened"}));
}

TEST_F(FileEncrypterToolTest, AFailureLeavesTheOutputAsItWas)
{
    // 17 bytes is one more than an AES block of 16, so as ciphertext it is not a whole number of
    // blocks.
    WriteFile(File("seventeen"), std::string(17, 'x'));
    // Written beforehand, so that an untouched output can be told from one emptied or removed.
    WriteFile(File("out"), "before");
    struct Case {
        std::vector<std::string> arguments;
        int status;
        const char* says;
    };
    const Case cases[] = {
        {{"decrypt", File("seventeen"), File("out")}, 1, "ciphertext length is not a multiple of block size"},
        {{"decrypt", File("absent"), File("out")}, 1, "error opening file for reading"},
        {{"encrypt", File("absent"), File("out")}, 1, "absent"},
        {{"encrypt", File("seventeen"), File("no-folder") + "/out"}, 1, "error opening file for writing"},
        {{}, 2, "usage: "},
        {{"encrypt", File("seventeen")}, 2, "usage: "},
        {{"scramble", File("seventeen"), File("out")}, 2, "usage: "},
    };
    for (const Case& c : cases) {
        const Run run = Tool(c.arguments);
        // Adds the tool's output to the message of any check below that fails, which also tells
        // the cases apart.
        SCOPED_TRACE(run.output);
        EXPECT_EQ(run.status, c.status);
        EXPECT_NE(run.output.find(c.says), std::string::npos);
        EXPECT_EQ(ReadFile(File("out")), "before");
        EXPECT_EQ(Entries(folder_.Path()), (std::set<std::string>{"out", "seventeen"}));
    }
}

}  // namespace

}  // namespace backendthird::test
