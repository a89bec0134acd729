/*
 * Gives a test freshly built shared objects in a fixed order and takes them down in reverse. The
 * logger's output goes through a debug sink into lines_, which the count methods read through
 * Lines(). The two free functions build expected file bytes by hand, so tests do not rely on the
 * code they check.
 */
#include "DataServiceTestSupport.h"

#include "tesselcore/runtime/ResourceLoader.h"

namespace norvane::tessel::dataservice::test {

void DataServiceTest::SetUp()
{
    ResourceLoader::ReleaseInstance();
    ResourceLoader::CreateInstance();
    ResourceLoader::GetInstance()->SetBaseUrl(base_.BaseUrl());
    previousSink_ = win32::SetDebugOutputSink([this](const std::wstring& text) {
        std::lock_guard lock(linesLock_);
        lines_.push_back(text);
    });
    const std::shared_ptr<Logger> logger = Logger::CreateInstance();
    logger->SetTarget(Logger::Target::Debugger);
    logger->SetSeverity(Logger::Severity::Trace);
    // Ends any service left from before, so that GetInstance runs with the base URL and logger set
    // above.
    ShutdownLibrary();
    service_ = DataService::GetInstance();
}

void DataServiceTest::TearDown()
{
    service_.reset();
    ShutdownLibrary();
    Logger::ReleaseInstance();
    // The sink captures this, so it must be replaced before the fixture is destroyed.
    win32::SetDebugOutputSink(previousSink_);
    ResourceLoader::ReleaseInstance();
}

std::vector<std::wstring> DataServiceTest::Lines() const
{
    std::lock_guard lock(linesLock_);
    return lines_;
}

int DataServiceTest::CountLines(const std::wstring& function, const std::wstring& message) const
{
    int count = 0;
    for (const std::wstring& line : Lines()) {
        const std::wstring ending = L"> - " + message + L"\r\n";
        if (line.find(L"<" + function + L":") != std::wstring::npos && line.ends_with(ending)) {
            ++count;
        }
    }
    return count;
}

int DataServiceTest::CountMessages(const std::wstring& message) const
{
    int count = 0;
    for (const std::wstring& line : Lines()) {
        count += line.ends_with(L"> - " + message + L"\r\n") ? 1 : 0;
    }
    return count;
}

std::string LittleEndian32(std::int32_t value)
{
    std::string bytes;
    for (int shift = 0; shift < 32; shift += 8) {
        // The unsigned cast keeps the shift well defined for negatives: -2 gives FE FF FF FF.
        bytes.push_back(static_cast<char>((static_cast<std::uint32_t>(value) >> shift) & 0xFF));
    }
    return bytes;
}

std::string Field(const std::string& ascii)
{
    // The length counts bytes, not characters: "k" gives 02 00 00 00 6B 00.
    std::string bytes = LittleEndian32(static_cast<std::int32_t>(ascii.size() * 2));
    for (const char c : ascii) {
        bytes.push_back(c);
        bytes.push_back('\0');
    }
    return bytes;
}

}  // namespace norvane::tessel::dataservice::test
