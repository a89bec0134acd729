/*
 * Exercises Configuration, a store of sections with key=value lines, on real files in temporary
 * folders. The main test is a table: a case writes an optional file, loads it, may change and save
 * it, may compare the bytes on disk, and may then run one check on the live object and again on a
 * second object loaded from the same path. Further tests cover a folder name outside ASCII, the
 * path a save goes to after load, and CCryptConfig filling a Configuration from a plain file.
 */
#include "TempFolder.h"

#include <kestu/CCryptConfig.h>
#include <kestu/Configuration.h>

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <functional>
#include <vector>

namespace {

using kestu::Configuration;
using kestu::testing::TempFolder;

// Mixes a comment, a blank line and a key with blanks around its equals sign, so the write case
// can show that untouched lines survive byte for byte.
constexpr char sample[] =
    "; servers of the trading system\n"
    "[Global]\n"
    "serverIP=a:127.0.0.1:5000;b:127.0.0.1:5001\n"
    "switchDornservice=2\n"
    "\n"
    "[proxy]\n"
    "ip = 10.0.0.1\n"
    "port=8080\n";

TEST(Configuration, ReadsWritesAndSaves) {
    struct Case {
        const char* name;
        const char* file;  // null: no file
        // Runs between load and save; null means neither a change nor a save.
        std::function<void(Configuration&)> change;
        const char* expectedFile;  // null: the file is not checked
        // Runs on the changed object and on a reloaded one, so it must hold for both; null skips
        // it.
        std::function<void(const Configuration&)> check;
    };
    const Case cases[] = {
        {"a missing file reads empty", nullptr, nullptr, nullptr,
         [](const Configuration& config) {
             EXPECT_EQ(config.read("Global", "serverIP"), "");
             EXPECT_EQ(config.readInt("Global", "switchDornservice", 0), 0);
             EXPECT_EQ(config.readInt("Global", "switchDornservice", -7), -7);
             EXPECT_FALSE(config.hasSection("Global"));
         }},
        {"a missing key reads empty", sample, nullptr, nullptr,
         [](const Configuration& config) {
             EXPECT_EQ(config.read("Global", "nothing"), "");
             EXPECT_EQ(config.read("nothing", "serverIP"), "");
             EXPECT_EQ(config.read("Global", "serverIP"), "a:127.0.0.1:5000;b:127.0.0.1:5001");
             EXPECT_EQ(config.readInt("Global", "switchDornservice", 0), 2);
             // The value is an address list and not a number, so the default 9 comes back.
             EXPECT_EQ(config.readInt("Global", "serverIP", 9), 9);
             EXPECT_TRUE(config.hasSection("proxy"));
         }},
        {"values keep their bytes, keys lose their blanks", "[proxy]\n ip = 10.0.0.1\nname=\xC1\xAC\t\n", nullptr,
         nullptr,
         [](const Configuration& config) {
             EXPECT_EQ(config.read("proxy", "ip"), " 10.0.0.1");
             EXPECT_EQ(config.read("proxy", "name"), "\xC1\xAC\t");
         }},
        {"integers", "[n]\na= 42 \nb=+5\nc=99999999999\nd=-99999999999\ne=12x\nf=\ng=-3\n", nullptr, nullptr,
         [](const Configuration& config) {
             // readInt accepts the blanks that read would keep, so " 42 " is 42.
             EXPECT_EQ(config.readInt("n", "a", 0), 42);
             EXPECT_EQ(config.readInt("n", "b", 0), 5);
             // Numbers beyond the range of int are clamped to its limits, not replaced by the
             // default.
             EXPECT_EQ(config.readInt("n", "c", 0), INT_MAX);
             EXPECT_EQ(config.readInt("n", "d", 0), INT_MIN);
             // A trailing letter spoils the whole number: "12x" gives the default 1, not 12.
             EXPECT_EQ(config.readInt("n", "e", 1), 1);
             EXPECT_EQ(config.readInt("n", "f", 1), 1);
             EXPECT_EQ(config.readInt("n", "g", 0), -3);
         }},
        {"sections and keys are listed in file order, each once",
         "top=0\n[client_a]\naddress=x\ntls=1\naddress=y\n; note=1\n[users]\n u = h\n[client_a]\nextra=2\n", nullptr,
         nullptr,
         [](const Configuration& config) {
             // client_a appears twice in the file, and its second part adds extra to the keys of
             // the first. The line before any section belongs to the section with the empty name,
             // which sections() leaves out.
             EXPECT_EQ(config.sections(), (std::vector<std::string>{"client_a", "users"}));
             EXPECT_EQ(config.keys("client_a"), (std::vector<std::string>{"address", "tls", "extra"}));
             EXPECT_EQ(config.keys("users"), std::vector<std::string>{"u"});
             EXPECT_EQ(config.keys(""), std::vector<std::string>{"top"});
             EXPECT_TRUE(config.keys("missing").empty());
         }},
        {"the first of two keys wins", "[s]\nk=1\nk=2\n",
         [](Configuration& config) { EXPECT_TRUE(config.write("s", "k", 3)); }, "[s]\nk=3\nk=2\n",
         [](const Configuration& config) { EXPECT_EQ(config.read("s", "k"), "3"); }},
        {"write and save keep the other sections and keys", sample,
         [](Configuration& config) {
             // An existing key is replaced in place. A new key goes after the last entry of its
             // section, ahead of the blank line, and a new section goes to the end of the file
             // behind a blank line of its own.
             EXPECT_TRUE(config.write("Global", "switchDornservice", 0));
             EXPECT_TRUE(config.write("Global", "added", "x"));
             EXPECT_TRUE(config.write("proxy", "need_check", 1));
             EXPECT_TRUE(config.write("new", "key", "v"));
         },
         "; servers of the trading system\n[Global]\nserverIP=a:127.0.0.1:5000;b:127.0.0.1:5001\n"
         "switchDornservice=0\nadded=x\n\n[proxy]\nip = 10.0.0.1\nport=8080\nneed_check=1\n\n[new]\nkey=v\n",
         nullptr},
        {"save after a load that found no file creates it", nullptr,
         [](Configuration& config) { EXPECT_TRUE(config.write("proxy", "type", 1)); }, "[proxy]\ntype=1\n", nullptr},
        {"line ends stay as the file has them", "[a]\r\nk=1\r\n",
         [](Configuration& config) { EXPECT_TRUE(config.write("a", "j", "2")); }, "[a]\r\nk=1\r\nj=2\r\n",
         [](const Configuration& config) { EXPECT_EQ(config.read("a", "k"), "1"); }},
        {"what a line cannot hold is refused", "[a]\nk=1\n",
         [](Configuration& config) {
             // A line break would add lines of its own, "k=" would blur the cut between key and
             // value, a leading blank would be lost on reading and "[k" would look like the start
             // of a section. The file must stay as it was.
             EXPECT_FALSE(config.write("a", "k", "1\n[a]\nk=2"));
             EXPECT_FALSE(config.write("a", "k=", "1"));
             EXPECT_FALSE(config.write("a]", "k", "1"));
             EXPECT_FALSE(config.write("a", " k", "1"));
             EXPECT_FALSE(config.write("a", "", "1"));
             EXPECT_FALSE(config.write("a", "[k", "1"));
         },
         "[a]\nk=1\n", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TempFolder folder;
        const std::string path = (folder.path() / "usercfg.ini").string();
        if (c.file) {
            folder.write("usercfg.ini", c.file);
        }
        Configuration config(path, false);
        EXPECT_EQ(config.load(), c.file != nullptr);
        if (c.change) {
            c.change(config);
            EXPECT_TRUE(config.save());
        }
        if (c.expectedFile) {
            EXPECT_EQ(TempFolder::read(path), c.expectedFile);
        }
        if (c.check) {
            c.check(config);
            // This object takes its content from disk alone, which shows that file and memory
            // agree.
            Configuration reloaded;
            reloaded.load(path);
            c.check(reloaded);
        }
    }
}

TEST(Configuration, OpensAFolderNamedInUtf8) {
    const TempFolder folder;
    const std::string path = folder.write("配置/usercfg.ini", "[Global]\nserverIP=127.0.0.1:5000\n");
    Configuration config(path, true);
    // An empty argument loads from the path given to the constructor.
    ASSERT_TRUE(config.load(""));
    EXPECT_EQ(config.read("Global", "serverIP"), "127.0.0.1:5000");
    EXPECT_TRUE(config.write("Global", "switchDornservice", 1));
    EXPECT_TRUE(config.save());
    EXPECT_EQ(TempFolder::read(path), "[Global]\nserverIP=127.0.0.1:5000\nswitchDornservice=1\n");
}

TEST(Configuration, LoadTakesThePathSaveWritesTo) {
    const TempFolder folder;
    const std::string first = folder.write("first.ini", "[a]\nk=1\n");
    const std::string second = (folder.path() / "second.ini").string();
    Configuration config(first);
    // The file is missing, so load fails, yet its path becomes the target of the next save.
    EXPECT_FALSE(config.load(second));
    EXPECT_EQ(config.path(), second);
    EXPECT_EQ(config.read("a", "k"), "") << "a failed load leaves the object empty";
    config.write("b", "k", "2");
    ASSERT_TRUE(config.save());
    EXPECT_EQ(TempFolder::read(second), "[b]\nk=2\n");
    EXPECT_EQ(TempFolder::read(first), "[a]\nk=1\n");

    EXPECT_FALSE(Configuration().save()) << "no path to save to";
    EXPECT_FALSE(Configuration().load());
    EXPECT_FALSE(Configuration(folder.path().string()).load()) << "a folder is no file";
    // save creates a missing file, as above, but not a missing folder.
    Configuration unwritable((folder.path() / "no-such-folder" / "x.ini").string());
    unwritable.write("a", "k", "1");
    EXPECT_FALSE(unwritable.save());
}

TEST(CCryptConfig, ReadsThePlainFileWhenItExists) {
    const TempFolder folder;
    const std::string path = folder.write("user.dat", "[user]\nname=u1\n");
    Configuration config("", true);
    EXPECT_TRUE(kestu::CCryptConfig::load(config, path));
    EXPECT_EQ(config.read("user", "name"), "u1");
    // A missing file gives false and clears what the earlier load had read.
    EXPECT_FALSE(kestu::CCryptConfig::load(config, (folder.path() / "users.dat").string()));
    EXPECT_EQ(config.read("user", "name"), "");
}

}  // namespace
