/*
 * Defines ordering and equality of UI_Key, so that it can serve as a map key.
 */
#include "dataservice/service/MarketRecords.h"

#include "dataservice/service/Utf16.h"

namespace norvane::tessel::dataservice {

bool operator<(const UI_Key& left, const UI_Key& right)
{
    const int uuid = CompareUtf16(left.uuid, right.uuid);
    // The kind decides only between equal uuids: ("a", 7) precedes ("b", 1).
    return uuid != 0 ? uuid < 0 : left.kind < right.kind;
}

bool operator==(const UI_Key& left, const UI_Key& right)
{
    return left.kind == right.kind && left.uuid == right.uuid;
}

}  // namespace norvane::tessel::dataservice
