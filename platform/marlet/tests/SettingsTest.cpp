/*
 * Checks how the simulation settings are read from INI text, and from a file combined with
 * overrides. The reader returns a complete settings object for whatever text it is given and puts
 * complaints into a separate list of problems, so most tests look at both. They cover the accepted
 * spellings, the defaults, the limits of each number, repeated keys and the precedence of
 * overrides.
 */
#include "Settings.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

using tolm::detail::Level2Mode;
using tolm::detail::readSimulationSection;
using tolm::detail::SimulationSettings;

// Collects into a list of its own, so the caller's list is replaced by the result of this call and
// not added to. Without a list the problems are dropped.
SimulationSettings read(const std::string& text, std::vector<std::string>* problems = nullptr) {
    std::vector<std::string> found;
    SimulationSettings settings = readSimulationSection(text, found);
    if (problems) {
        *problems = found;
    }
    return settings;
}

TEST(SimulationSettings, EveryKeyIsRead) {
    std::vector<std::string> problems;
    // Lines with and without spaces around the equals sign are mixed. The seed is 2^64 - 1, the
    // largest 64-bit value, and a tick of 0 is valid although a reconnect time of 0 is not.
    const SimulationSettings settings = read(
        "[simulation]\n"
        "level2 = 1\n"
        "auto_level2=1\n"
        "connect_delay_ms = 250\n"
        "connect_code = -4\n"
        "reconnect_ms = 40\n"
        "embedded = 1\n"
        "seed = 18446744073709551615\n"
        "tick_ms = 0\n"
        "start_ms = 1767578400000\n",
        &problems);
    EXPECT_TRUE(problems.empty()) << problems.front();
    EXPECT_EQ(settings.level2, Level2Mode::On);
    EXPECT_TRUE(settings.autoLevel2);
    EXPECT_EQ(settings.connectDelayMs, 250);
    EXPECT_EQ(settings.connectCode, -4);
    EXPECT_EQ(settings.reconnectMs, 40);
    EXPECT_TRUE(settings.embedded);
    EXPECT_EQ(settings.seed, 18446744073709551615ULL);
    EXPECT_EQ(settings.tickMs, 0);
    EXPECT_EQ(settings.startMs, 1767578400000);
}

TEST(SimulationSettings, DefaultsWhenTheSectionIsMissing) {
    // Keys count inside the section alone: the texts are empty, hold the keys under another
    // section, or hold them before any section and under a name that merely begins with
    // simulation.
    for (const char* text : {"", "[other]\nlevel2 = 1\nembedded = 1\n", "level2 = 1\n[simulationx]\nembedded=1\n"}) {
        std::vector<std::string> problems;
        const SimulationSettings settings = read(text, &problems);
        EXPECT_EQ(settings.level2, Level2Mode::Auto) << text;
        EXPECT_FALSE(settings.autoLevel2);
        EXPECT_EQ(settings.connectDelayMs, 0);
        EXPECT_EQ(settings.connectCode, 0);
        EXPECT_EQ(settings.reconnectMs, 3000);
        EXPECT_FALSE(settings.embedded);
        EXPECT_EQ(settings.seed, 1u);
        EXPECT_EQ(settings.tickMs, 500);
        EXPECT_EQ(settings.startMs, 0);
        EXPECT_TRUE(problems.empty());
    }
}

TEST(SimulationSettings, TheFileFormsOfIniFilesAreRead) {
    // A byte order mark, CRLF line ends, both comment signs, blanks around and inside the
    // brackets, and capitals in section, key and value must all be accepted. The next header ends
    // the section, so the last embedded=0 has no effect.
    const SimulationSettings settings = read(
        "\xEF\xBB\xBF; written by hand\r\n"
        "[General]\r\n"
        "isuse=1\r\n"
        "  [ Simulation ]  \r\n"
        "# level two for everybody\r\n"
        "LEVEL2 = AUTO\r\n"
        "Embedded=1\r\n"
        "[next]\r\n"
        "embedded=0\r\n");
    EXPECT_EQ(settings.level2, Level2Mode::Auto);
    EXPECT_TRUE(settings.embedded);
}

// A bad line is reported and loses nothing else: the key keeps its default.
TEST(SimulationSettings, BadLinesAreReportedAndIgnored) {
    struct Case {
        const char* line;
        const char* problem;
    };
    // Several cases sit one step past a limit: 600001 for the connect delay, 3600001 for the tick,
    // 2^64 for the seed, and the first millisecond of the year 10000 for the start. A number with
    // trailing letters is refused as a whole instead of being read as 12.
    const Case cases[] = {
        {"level2 = 2", "level2 = '2' is not auto, 0 or 1"},
        {"auto_level2 = yes", "auto_level2 = 'yes' is not 0 or 1"},
        {"connect_delay_ms = -1", "connect_delay_ms = '-1' is not a whole number"},
        {"connect_delay_ms = 600001", "connect_delay_ms = '600001' is not a whole number"},
        {"reconnect_ms = 0", "reconnect_ms = '0' is not a whole number"},
        {"reconnect_ms = 12abc", "reconnect_ms = '12abc' is not"},
        {"connect_code = 2", "connect_code = '2' is not 0 or a failure code other than 2"},
        {"connect_code = 99999999999", "connect_code = '99999999999' is not"},
        {"seed = 18446744073709551616", "seed = '18446744073709551616' is not"},
        {"tick_ms = 3600001", "tick_ms = '3600001' is not"},
        {"start_ms = -1", "start_ms = '-1' is not a whole number of ms since 1970"},
        {"start_ms = 253402300800000", "start_ms = '253402300800000' is not"},
        {"embedded", "'embedded' is not key = value"},
        {"colour = red", "unknown key 'colour'"},
    };
    for (const Case& each : cases) {
        std::vector<std::string> problems;
        const SimulationSettings settings = read(std::string("[simulation]\nembedded = 1\n") + each.line + "\n", &problems);
        ASSERT_EQ(problems.size(), 1u) << each.line;
        EXPECT_NE(problems[0].find(each.problem), std::string::npos) << problems[0];
        // rfind from position 0 matches at the very start or not at all, so this tests for a
        // prefix.
        EXPECT_EQ(problems[0].rfind("line 3: ", 0), 0u) << problems[0];
        EXPECT_TRUE(settings.embedded) << "the good line before it stays";
        EXPECT_EQ(settings.seed, 1u);
        EXPECT_EQ(settings.reconnectMs, 3000);
        EXPECT_EQ(settings.connectCode, 0);
        EXPECT_EQ(settings.level2, Level2Mode::Auto);
    }
}

TEST(SimulationSettings, ARepeatedKeyKeepsItsFirstValue) {
    std::vector<std::string> problems;
    // The section is opened twice, and both parts count as one: the second tick_ms is a repeat,
    // which is reported and leaves the 100 in place.
    const SimulationSettings settings = read("[simulation]\ntick_ms=100\n[simulation]\ntick_ms=200\n", &problems);
    EXPECT_EQ(settings.tickMs, 100);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("repeated"), std::string::npos);
}

TEST(SimulationSettings, OverridesWinOverTheFileAndAMissingFileGivesTheDefaults) {
    const std::filesystem::path path = std::filesystem::temp_directory_path() / "marlet-settings-test.ini";
    // The temporary stream is closed at the end of the statement, so the text is on disk before it
    // is loaded.
    std::ofstream(path) << "[simulation]\nembedded = 0\nauto_level2 = 1\nseed = 9\n";
    std::vector<std::string> problems;
    // embedded goes from 0 to 1 and seed from 9 to 4 by the overrides, while auto_level2 is not
    // overridden and keeps its value from the file.
    const SimulationSettings settings =
        tolm::detail::loadSimulationSettings(path.string(), {{"embedded", "1"}, {"seed", "4"}}, problems);
    EXPECT_TRUE(settings.embedded);
    EXPECT_TRUE(settings.autoLevel2);
    EXPECT_EQ(settings.seed, 4u);
    std::filesystem::remove(path);

    // A file that does not exist is no problem: the overrides are applied to the defaults. The
    // list is shared by both loads, so the check at the end covers the two of them.
    const SimulationSettings missing =
        tolm::detail::loadSimulationSettings((path.string() + ".absent"), {{"tick_ms", "20"}}, problems);
    EXPECT_FALSE(missing.embedded);
    EXPECT_EQ(missing.tickMs, 20);
    EXPECT_TRUE(problems.empty());
}

}  // namespace
