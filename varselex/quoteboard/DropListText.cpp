/*
 * Turns a list of labels into JSON text by filling a document one entry at a time, then writing it
 * out.
 */
#include "varselex/quoteboard/DropListText.h"

#include "tesselcore/runtime/Json.h"

#include <memory>

namespace norvane::tessel::test {

std::wstring BuildDropListJson(const std::vector<std::wstring>& items)
{
    const std::shared_ptr<Json> document = Json::Create();
    const std::shared_ptr<Json> list = document->SetArray(L"/list");
    for (std::size_t index = 0; index < items.size(); ++index) {
        const std::shared_ptr<Json> entry = list->PushBackObject();
        // The id is the zero-based position, so equal labels still get different ids.
        entry->Set(L"/id", static_cast<int>(index));
        entry->Set(L"/text", items[index]);
    }
    return document->Stringify(false);
}

}  // namespace norvane::tessel::test
