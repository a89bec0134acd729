// The bytes through the backend's three fan-outs, each with one registered handler: as a status
// text, as a password-change text and as a picture of any length. The handlers check what a page
// relies on: a text without zero bytes, and a picture of at most 1024 bytes in a buffer whose rest
// is zero.

#include "loginbridge/backend/DORNLoginBackend.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

using norvane::tessel::dornlogin::DORNLoginBackend;

std::size_t expectedLength = 0;

void CheckText(const std::string& text)
{
    if (text.find('\0') != std::string::npos) {
        std::abort();
    }
}

std::shared_ptr<DORNLoginBackend> MakeBackend()
{
    auto backend = std::make_shared<DORNLoginBackend>(L"fuzz");
    backend->SetLoginMsgEventHandler(L"status", [](int, std::string text) { CheckText(text); });
    backend->SetChangePwdMsgEventHandler(L"password", [](int, std::string text) { CheckText(text); });
    backend->SetPinDataEventHandler(L"picture", [](const char* data, int length) {
        if (length < 0 || static_cast<std::size_t>(length) != expectedLength) {
            std::abort();
        }
        for (int i = length; i < DORNLoginBackend::kPinDataSize; ++i) {
            if (data[i] != '\0') {
                std::abort();
            }
        }
    });
    return backend;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::shared_ptr<DORNLoginBackend> backend = MakeBackend();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const int number = size > 0 ? static_cast<signed char>(data[0]) : 0;
    backend->OnLoginMsg(number, bytes);
    backend->OnChangePwdMsg(number, bytes);
    expectedLength = std::min<std::size_t>(size, DORNLoginBackend::kPinDataSize);
    // A copy of exactly the size, so that a read past its end is caught.
    const std::unique_ptr<char[]> picture(new char[size]);
    std::memcpy(picture.get(), data, size);
    backend->OnPinData(picture.get(), static_cast<int>(size));
    return 0;
}
