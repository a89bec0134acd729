// The probe's HTTP mode through proxies no one here wrote, Debian's tinyproxy and nginx (which, as a
// strict proxy, refuses an HTTP/1.1 request without Host), to Python's http.server, all on 127.0.0.1
// from configurations of the test's own.

#include "backendthird/Tcping.h"

#include "tests/servers/DebianServer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

namespace backendthird::test {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using norvane::tessel::test::WriteFile;
using varselex::servers::DebianServer;

// tinyproxy in the foreground for 127.0.0.1 only, asking for the Basic credentials when given.
std::unique_ptr<DebianServer> TinyProxy(const std::string& credentials)
{
    // The first function gives the command line and the second writes the configuration it names.
    // The port appears only in the configuration, so the first ignores its port argument.
    return std::make_unique<DebianServer>(
        "tinyproxy",
        [](const fs::path& folder, int) {
            return std::vector<std::string>{"/usr/bin/tinyproxy", "-d", "-c", (folder / "tinyproxy.conf").string()};
        },
        [credentials](const fs::path& folder, int port) {
            // The lambda holds its own copy of the credentials, so it does not depend on the
            // caller's string still existing when the server object runs it.
            std::string config = "Port " + std::to_string(port) + "\nListen 127.0.0.1\nTimeout 10\nMaxClients 8\n"
                                 "Allow 127.0.0.1\nDisableViaHeader Yes\nLogLevel Info\nLogFile \"" +
                                 (folder / "tinyproxy.log").string() + "\"\n";
            if (!credentials.empty()) {
                // The split is at the first colon: "quote:Pw-7x" becomes "BasicAuth quote Pw-7x",
                // and later colons stay in the password. Text without a colon would be written as
                // both user and password, because npos + 1 wraps to 0.
                config += "BasicAuth " + credentials.substr(0, credentials.find(':')) + " " +
                          credentials.substr(credentials.find(':') + 1) + "\n";
            }
            WriteFile(folder / "tinyproxy.conf", config);
        });
}

// Python's http.server serving a folder of its own.
std::unique_ptr<DebianServer> PageServer()
{
    return std::make_unique<DebianServer>("http.server", [](const fs::path& folder, int port) {
        // http.server answers a request for the folder itself with index.html, so a probe of the
        // root path gets status 200.
        WriteFile(folder / "index.html", "<html>quote</html>");
        return std::vector<std::string>{DebianServer::Python().string(), "-m", "http.server", "--bind", "127.0.0.1",
                                        "--directory", folder.string(), std::to_string(port)};
    });
}

// What one probe call returned, and what it printed to standard output; the tests below judge the
// printed text.
struct Probe {
    std::string result;
    std::string output;
};

Probe ThroughProxy(int target, int proxy, const std::string& credentials)
{
    char reserved[1] = "";
    ::testing::internal::CaptureStdout();
    Probe probe;
    probe.result = DoWinsock_Single("127.0.0.1", target, 1, 0, 0, 0, 5000, -1, 0, 0, 0, 0, 1, nullptr, 0, 0, 0, reserved,
                                    0, 0, "127.0.0.1", proxy, credentials.empty() ? 0 : 1, credentials.c_str(), 0, 0,
                                    0, 0, "", false, 0, 0);
    probe.output = ::testing::internal::GetCapturedStdout();
    return probe;
}

// The proxy's configured credentials and those sent are separate columns, so that they can
// disagree. The page server asks for no credentials, so the 401 in the last case comes from the
// proxy and shows that the request stopped there.
TEST(TcpingRealProxyTest, TheProxyFetchesThePageWithAndWithoutCredentials)
{
    const std::unique_ptr<DebianServer> page = PageServer();
    ASSERT_TRUE(page->Up());
    const struct {
        const char* name;
        std::string proxyCredentials;
        std::string sent;
        const char* status;
    } cases[] = {
        {"without credentials", "", "", "HTTP: status=200,"},
        {"with Basic credentials", "quote:Pw-7x", "quote:Pw-7x", "HTTP: status=200,"},
        {"with wrong credentials", "quote:Pw-7x", "quote:wrong", "HTTP: status=401,"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The credentials are fixed in the configuration, so each case starts its own proxy, while
        // the page server is shared by them all.
        const std::unique_ptr<DebianServer> proxy = TinyProxy(c.proxyCredentials);
        ASSERT_TRUE(proxy->Up());
        const Probe probe = ThroughProxy(page->Port(), proxy->Port(), c.sent);
        EXPECT_THAT(probe.output, HasSubstr(c.status)) << probe.output;
    }
}

TEST(TcpingRealProxyTest, AStrictProxyTakesTheRequest)
{
    const std::unique_ptr<DebianServer> page = PageServer();
    ASSERT_TRUE(page->Up());
    const std::unique_ptr<DebianServer> proxy =
        varselex::servers::Nginx("location / { proxy_pass http://127.0.0.1:" + std::to_string(page->Port()) + "; }");
    ASSERT_TRUE(proxy->Up());
    const Probe probe = ThroughProxy(page->Port(), proxy->Port(), "");
    EXPECT_THAT(probe.output, HasSubstr("HTTP: status=200,")) << probe.output;
}

}  // namespace
}  // namespace backendthird::test
