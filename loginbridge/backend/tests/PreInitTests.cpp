// The backend before the login SDK's first set-up, in a program of its own: the SDK's facade is
// process-wide, so no test here may let it set up a session.

#include "HandlerRecord.h"

#include <cstring>
#include <thread>

namespace {

using namespace norvane::tessel::dornlogin;
using namespace norvane::tessel::dornlogin::testing;

class BeforeInitTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The callbacks are installed as Init would install them, without setting the SDK up.
        backend_->RegisterLoginMsgCallback();
        backend_->RegisterPinDataCallback();
        backend_->RegisterChangePwdMsgCallback();
        record_.RegisterAll(*backend_, "a");
    }

    std::shared_ptr<DORNLoginBackend> backend_ = std::make_shared<DORNLoginBackend>(L"test");
    HandlerRecord record_;
};

TEST_F(BeforeInitTest, TheExpiryDateIsTheEmptyText)
{
    char buffer[DORNLoginBackend::kL2ExpireDateSize];
    std::memset(buffer, 'x', sizeof buffer);
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(backend_->GetL2ExpireDate(buffer), 0);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(buffer[0], '\0');
    EXPECT_EQ(std::string(buffer + 1, sizeof buffer - 1), std::string(sizeof buffer - 1, 'x')) << "a single zero byte";
}

TEST_F(BeforeInitTest, CallsThatNeedASessionProduceNoCallbackAtAll)
{
    EXPECT_EQ(backend_->Login("u1", "p1", "1234"), 0);
    EXPECT_EQ(backend_->Login("", "p1", ""), 0) << "not even the empty-user status";
    EXPECT_EQ(backend_->ChangePassword("u1", "p1", "p2"), 0);
    backend_->RefreshPin();
    backend_->Logout();
    // A report that the SDK made on a thread of its own would arrive within this time.
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(record_.Calls(), std::vector<HandlerCall>());
}

}  // namespace
