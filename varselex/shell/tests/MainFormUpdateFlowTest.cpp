// The whole update flow of the main form against the program's update backend and the simulated update
// service on 127.0.0.1: the offer, the chunked download with its progress, the ready box and the updater
// started from the working folder.

#include "backendthird/detail/UpdateTimerPeriods.h"
#include "dataservice/service/DataService.h"
#include "dataservice/service/UpdateBackend.h"
#include "skylift/Skylift.h"
#include "skylift/sim/UpWellPeer.h"
#include "tesselcore/testsupport/TestSupport.h"
#include "varselex/shell/tests/UpdateFormPage.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

namespace norvane::tessel::test {
namespace {

namespace fs = std::filesystem;

using skylift::sim::UpWellPeer;
using ::testing::ElementsAre;

constexpr std::size_t kPackageSize = 30000;
constexpr std::size_t kChunk = 10000;

// Bytes that differ from chunk to chunk.
std::string Package()
{
    std::string bytes(kPackageSize, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<char>((i * 131 + i / 1000) % 251);
    }
    return bytes;
}

// The backend's progress timer and keep-alive shortened for the test's life.
class ShortTimers {
public:
    ShortTimers() { thirdbackend::detail::SetUpdateTimerPeriods({std::chrono::milliseconds(50), std::chrono::milliseconds(20)}); }
    ~ShortTimers() { thirdbackend::detail::SetUpdateTimerPeriods(previous_); }

private:
    const thirdbackend::detail::UpdateTimerPeriods previous_ = thirdbackend::detail::GetUpdateTimerPeriods();
};

// Runs the window until the condition holds; false after 20 s.
bool RunUntil(UpdateFormPage& page, const std::function<bool()>& condition)
{
    return WaitFor(
        [&] {
            page.harness.RunUntilIdle();
            return condition();
        },
        std::chrono::seconds(20));
}

// The configuration of version 1.0 that asks the peer for updates.
void InstallConfigFor(UpdateFormPage& page, const UpWellPeer& peer)
{
    page.InstallConfig(R"({"version": [{"version-number": "1.0"}], "auto-update": [{"update_server_ip": "127.0.0.1",
        "update_port": ")" + std::to_string(peer.port()) + R"(", "client_name": "VarselEX",
        "update_local_dir": "/update/", "update_local_file": "VarselEX-update.zip"}]})");
}

// Stops the program's update backend and waits until its check and download threads have ended.
void StopTheBackend()
{
    const std::shared_ptr<dataservice::UpdateBackend> backend =
        dataservice::GetDataService()->GetUpdateBackend(L"backend.update.qx", L"");
    ASSERT_NE(backend, nullptr);
    backend->Stop();
    EXPECT_TRUE(WaitFor([&] { return backend.use_count() <= 2; }, std::chrono::seconds(20)))
        << "a check or download thread did not end";
}

std::vector<std::string> RequestsOf(const UpWellPeer& peer, const std::string& operation)
{
    std::vector<std::string> found;
    for (const UpWellPeer::Request& request : peer.requests()) {
        if (request.operation == operation) {
            found.push_back(request.elementText("position"));
        }
    }
    return found;
}

TEST(MainFormUpdateFlowTest, TheServicesOfferIsDownloadedInChunksAndTheUpdaterStartsFromTheWorkingFolder)
{
    const ShortTimers timers;
    UpWellPeer peer;
    const std::string package = Package();
    peer.setPackage(package, kChunk);
    peer.setReturnText("getAppUpdateFileInfo", "0001;2.0;-;-;" + std::to_string(kPackageSize));
    peer.setReturnText("getReleaseNote", UpWellPeer::base64("修复若干问题"));
    {
        UpdateFormPage page(false, FakeBackends::UpdateBackendKind::Program);
        InstallConfigFor(page, peer);
        page.InstallUpdater();
        ASSERT_TRUE(page.Load());

        // The offer.
        const wchar_t* forced = L".update-version-main-dialog2";
        ASSERT_TRUE(RunUntil(page, [&] { return page.IsOpen(forced); })) << "no offer";
        EXPECT_EQ(page.TextIn(forced, L".tip-top-info-text2"), L"新版本v2.0已发布，需强制更新！  0.03MB");
        EXPECT_EQ(page.TextIn(forced, L".tip-text-content"), L"修复若干问题");
        const std::vector<UpWellPeer::Request> asked = peer.requests();
        ASSERT_FALSE(asked.empty());
        EXPECT_EQ(asked.front().operation, "getAppUpdateFileInfo");
        EXPECT_EQ(asked.front().elementText("userID"), UpdateFormPage::kAccount);
        EXPECT_EQ(asked.front().elementText("clientID"), "VarselEX");
        EXPECT_EQ(asked.front().elementText("versionNo"), "1.0");

        // The download, its chunks slowed so that progress shows between them.
        for (std::size_t request = 1; request <= kPackageSize / kChunk; ++request) {
            peer.script(request, UpWellPeer::Reply::delayed(std::chrono::milliseconds(150)));
        }
        ASSERT_TRUE(page.ClickIn(forced, L"#confirm-button"));
        const wchar_t* download = L".update-version-download-dialog";
        EXPECT_TRUE(page.IsHiddenIn(download, L".update-close1"));
        std::vector<std::wstring> bars;
        const wchar_t* ready = L".update-download-success-dialog";
        ASSERT_TRUE(RunUntil(page, [&] {
            const std::wstring bar = page.ProgressIn(download);
            if (!bar.empty() && (bars.empty() || bars.back() != bar)) {
                bars.push_back(bar);
            }
            return page.IsOpen(ready);
        })) << "no ready box";
        EXPECT_THAT(RequestsOf(peer, "downLoadLargeFile"), ElementsAre("0", "10000", "20000"));
        EXPECT_FALSE(page.LinesOf("have download percent2: 33%").empty() && page.LinesOf("have download percent2: 66%").empty())
            << "no progress between the chunks";
        EXPECT_FALSE(bars.empty()) << "the bar never moved while the dialog was open";
        EXPECT_EQ(page.TextIn(ready, L".update-content-text2"), L"v2.0版本  0.03MB");
        EXPECT_TRUE(page.IsHiddenIn(ready, L".update-header-close"));
        EXPECT_EQ(ReadFile(page.PackagePath()), package) << "the package the service served";
        EXPECT_TRUE(page.UpdaterRecord().empty());

        // The updater.
        ASSERT_TRUE(page.ClickIn(ready, L"#confirm-button"));
        EXPECT_THAT(page.UpdaterRecord(), ElementsAre("arguments=0 folder=" + page.program.Path().string() + " mark=", "ended"));
        EXPECT_FALSE(page.IsOpen(ready));

        StopTheBackend();
    }
}

// The service stops answering in the middle of the download: the download box gives way to the failure
// box with the progress reached and the failure hint, within the stall wait, and its retry downloads
// the package once the service answers again.
TEST(MainFormUpdateFlowTest, AStalledDownloadShowsTheFailureBoxAndItsRetryDownloadsThePackage)
{
    const ShortTimers timers;
    const std::chrono::milliseconds savedStall = Skylift::stallWait();
    Skylift::setStallWait(std::chrono::milliseconds(500));
    UpWellPeer peer;
    const std::string package = Package();
    peer.setPackage(package, kChunk);
    peer.setReturnText("getAppUpdateFileInfo", "0001;2.0;-;-;" + std::to_string(kPackageSize));
    {
        UpdateFormPage page(false, FakeBackends::UpdateBackendKind::Program);
        InstallConfigFor(page, peer);
        ASSERT_TRUE(page.Load());
        const wchar_t* forced = L".update-version-main-dialog2";
        ASSERT_TRUE(RunUntil(page, [&] { return page.IsOpen(forced); })) << "no offer";

        // The second chunk's request is never answered, as by a service that was stopped.
        peer.script(2, UpWellPeer::Reply::silence());
        ASSERT_TRUE(page.ClickIn(forced, L"#confirm-button"));
        const wchar_t* failed = L".update-download-fail-dialog";
        ASSERT_TRUE(RunUntil(page, [&] { return page.IsOpen(failed); })) << "no failure box";
        EXPECT_FALSE(page.IsOpen(L".update-version-download-dialog"));
        EXPECT_EQ(page.ProgressIn(failed), L"33%");
        EXPECT_EQ(page.TextIn(failed, L".update-content-text2"), L"v2.0版本  0.03MB");
        EXPECT_TRUE(RunUntil(page, [&] { return !page.Hints().empty(); }));
        EXPECT_EQ(page.Hints().back().text, L"软件包v2.0下载失败！");

        ASSERT_TRUE(page.ClickIn(failed, L"#confirm-button"));
        const wchar_t* ready = L".update-download-success-dialog";
        ASSERT_TRUE(RunUntil(page, [&] { return page.IsOpen(ready); })) << "the retry did not download the package";
        EXPECT_EQ(ReadFile(page.PackagePath()), package);
        EXPECT_THAT(RequestsOf(peer, "downLoadLargeFile"), ElementsAre("0", "10000", "0", "10000", "20000"));

        StopTheBackend();
    }
    Skylift::setStallWait(savedStall);
}

}  // namespace
}  // namespace norvane::tessel::test
