// Seeds of local-storage: files as the data service writes them, and files cut short or with lengths
// out of range.

#include "dataservice/service/LocalStorageFormat.h"

#include "SeedWriter.h"

int main(int argc, char** argv)
{
    using namespace norvane::tessel::dataservice;
    const std::string items = EncodeLocalStorage(
        {{L"TradeDateChange", L"N"}, {L"Grow_Color", L"#FF5C5C"}, {L"账户", L"\U0001F600 user01"}, {L"", L""}});
    std::string negative("\xFF\xFF\xFF\xFF", 4);
    std::string odd("\x03\x00\x00\x00" "a\x00" "b", 7);
    return kestu::fuzz::writeSeeds(argc, argv, {
        {"items", items},
        {"cut", items.substr(0, items.size() - 3)},
        {"duplicate", items + items.substr(0, 24)},
        {"negative", negative + items},
        {"odd-length", odd + std::string("\x02\x00\x00\x00" "c\x00", 6)},
        {"huge", std::string("\x00\x00\xA1\x00", 4)},
        {"empty", ""},
    });
}
