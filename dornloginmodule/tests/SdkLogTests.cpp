/*
 * Checks the SDK's logging macros and their configuration by logging a line and reading it back,
 * either from a capture on the "RQStdFile" logger or from the file it was written to. The first
 * tests look at the message text: the prefix of address and method, and what happens when format
 * and arguments disagree. The last two call ConfigureSdkLog on a temporary home folder, once
 * without and once with a properties file, and attach the capture again before they log.
 */
#include "dornloginmodule/detail/SdkLog.h"

#include <wirro/testing/LogCapture.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <mutex>
#include <vector>

namespace {

class SdkLog : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "sdklog-XXXXXX").string();
        // mkdtemp replaces the X characters in place, so it needs a writable buffer of its own and
        // returns that same buffer as the name.
        m_home = mkdtemp(pattern.data());
        m_capture = std::make_unique<wirro::testing::LogCapture>("RQStdFile");
    }
    void TearDown() override {
        // Lets go of the capture before the folder with the log files is removed.
        m_capture.reset();
        std::filesystem::remove_all(m_home);
    }

    // A file that cannot be opened reads as an empty string, so a missing log shows up as a failed
    // comparison.
    static std::string read(const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    std::filesystem::path m_home;
    std::unique_ptr<wirro::testing::LogCapture> m_capture;
};

struct CProxyClient {
    int status = 4;
};

TEST_F(SdkLog, PrefixesTheAddressAndTheMethod) {
    const CProxyClient client;
    DORN_LOG_INFO(&client, "Dorn_SDK::CProxyClient::doOnceLogin", "[proxy_login_status] status = %1%, message = %2%",
                  client.status, "登录中");
    // An address is printed as a signed decimal number, so this pointer has to appear as "[-16]".
    DORN_LOG_WARN(reinterpret_cast<const void*>(std::intptr_t{-16}), "Dorn_SDK::CProxyClient::onConnected",
                  "[connected] : local_addr = %1%, m_status = %2%, bson_error = empty.", std::string("127.0.0.1"), 3);
    DORN_LOG_INFO_PLAIN("receive user type : %1%", 2);
    DORN_LOG_INFO(&client, "Dorn_SDK::DornLoginModule::init", "start init");

    const std::vector<wirro::testing::LogCapture::Line> lines = m_capture->lines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].message, "[" + std::to_string(reinterpret_cast<std::intptr_t>(&client)) +
                                    "] [Dorn_SDK::CProxyClient::doOnceLogin] [proxy_login_status] status = 4, message = 登录中");
    EXPECT_EQ(lines[0].level, "INFO");
    EXPECT_EQ(lines[0].logger, "RQStdFile");
    EXPECT_EQ(lines[1].message,
              "[-16] [Dorn_SDK::CProxyClient::onConnected] [connected] : local_addr = 127.0.0.1, m_status = 3, "
              "bson_error = empty.");
    EXPECT_EQ(lines[1].level, "WARN");
    EXPECT_EQ(lines[2].message, "receive user type : 2");
    // Cuts the line at the first "] [", which drops the address and compares only the method and
    // the message.
    EXPECT_EQ(lines[3].message.substr(lines[3].message.find("] [")), "] [Dorn_SDK::DornLoginModule::init] start init");
}

TEST_F(SdkLog, FormatErrorsAreLoggedNotThrown) {
    struct Case {
        std::function<void()> log;
        const char* format;
    };
    // The cases are an argument too few, an argument too many and a broken placeholder.
    const Case cases[] = {
        {[] { DORN_LOG_INFO(nullptr, "f", "status = %1%, message = %2%", 4); }, "status = %1%, message = %2%"},
        {[] { DORN_LOG_INFO(nullptr, "f", "no argument", 4); }, "no argument"},
        {[] { DORN_LOG_INFO(nullptr, "f", "%1", 4); }, "%1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_NO_THROW(c.log());
        const std::string message = m_capture->lines().back().message;
        // rfind with position 0 tests for a prefix. The null pointer prints as 0, and the error's
        // own wording, which stands between prefix and format, is not compared.
        EXPECT_EQ(message.rfind("[0] [f] log format error (", 0), 0u) << message;
        EXPECT_TRUE(message.ends_with(std::string("): ") + c.format)) << message;
    }
}

TEST_F(SdkLog, WritesADailyFileBesideTheFrameworkLogs) {
    Dorn_SDK::ConfigureSdkLog(m_home.string());
    m_capture->attach();
    DORN_LOG_INFO(nullptr, "Dorn_SDK::CProxyClient::slot_doLogin", "[proxy_login_status] status = %1%, message = %2%", 2,
                  "连接中");
    // Room for eight digits and the terminating null.
    char day[9];
    const std::time_t now = std::time(nullptr);
    std::strftime(day, sizeof day, "%Y%m%d", std::localtime(&now));
    const std::string text = read(m_home / "Resources" / "log" / (std::string("RQStdFile_") + day + ".log"));
    EXPECT_NE(text.find(" INFO  ["), std::string::npos) << text;
    // Only the end of the text is compared, because what precedes it on the line varies with the
    // time of the run.
    EXPECT_TRUE(text.ends_with(
        "[0] [Dorn_SDK::CProxyClient::slot_doLogin] [proxy_login_status] status = 2, message = 连接中\n"))
        << text;
    EXPECT_EQ(m_capture->lines().size(), 1u);
}

TEST_F(SdkLog, TakesThePropertiesFileWhenThereIsOne) {
    const std::filesystem::path logFile = m_home / "custom.log";
    std::filesystem::create_directories(m_home / "Resources" / "config");
    // The temporary stream closes at the end of this statement, so the file is complete before
    // ConfigureSdkLog looks for it.
    std::ofstream(m_home / "Resources" / "config" / "log4cxx.properties")
        << "log4j.logger.RQStdFile=WARN, custom\n"
        << "log4j.appender.custom=org.apache.log4j.FileAppender\n"
        << "log4j.appender.custom.File=" << logFile.string() << "\n"
        << "log4j.appender.custom.Encoding=UTF-8\n"
        << "log4j.appender.custom.layout=org.apache.log4j.PatternLayout\n"
        << "log4j.appender.custom.layout.ConversionPattern=%p %m%n\n";
    Dorn_SDK::ConfigureSdkLog(m_home.string());
    m_capture->attach();
    DORN_LOG_INFO(nullptr, "f", "below the level");
    DORN_LOG_WARN(nullptr, "f", "[disconnected] : m_status = %1%, bson_error = %2%.", 1, "连接已断开");
    // The whole file is this one line: the logger's WARN level keeps the INFO message out, and the
    // pattern writes just level and message.
    EXPECT_EQ(read(logFile), "WARN [0] [f] [disconnected] : m_status = 1, bson_error = 连接已断开.\n");
    // With a properties file in place the default daily log is not set up, so even its folder must
    // be absent.
    EXPECT_FALSE(std::filesystem::exists(m_home / "Resources" / "log"));
}

}  // namespace
