#pragma once
// BSON that comes from a peer. A BSONObj over bytes nobody checked reads out of bounds, and
// the library's comparison and printing recurse once per nested level, so a document that
// passes validation can still overflow the stack of whoever compares or prints it.

#include <bsoncompat/bson.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

namespace bson {

// The largest document the library builds or takes: 16 MB plus 16 KB.
inline constexpr std::size_t maxDocumentSize = mongo::BSONObjMaxInternalSize;

// The document that exactly length bytes hold: its leading size must equal length, be at
// least 5 and at most maxDocumentSize, its last byte must be 0, and validateBSON must accept it. The result views
// the caller's bytes; getOwned() it to keep it longer than they live.
inline std::optional<BSONObj> documentFromBytes(const char* data, std::size_t length) {
    if (!data || length < 5 || length > maxDocumentSize) {
        return std::nullopt;
    }
    std::int32_t declared = 0;
    std::memcpy(&declared, data, sizeof declared);
    if (declared < 0 || static_cast<std::size_t>(declared) != length || data[length - 1] != '\0' ||
        !validateBSON(data, length).isOK()) {
        return std::nullopt;
    }
    return BSONObj(data);
}

// How deep documents and arrays nest in the object, the object itself being level 1, found
// without recursion; the walk stops as soon as it passes limit, returning limit + 1.
inline int nestingDepth(const BSONObj& object, int limit) {
    std::vector<BSONObjIterator> open{BSONObjIterator(object)};
    int deepest = 1;
    while (!open.empty() && deepest <= limit) {
        if (!open.back().more()) {
            open.pop_back();
            continue;
        }
        const BSONElement element = open.back().next();
        switch (element.type()) {
        case mongo::Object:
        case mongo::Array:
            open.emplace_back(element.embeddedObject());
            break;
        case mongo::CodeWScope:
            open.emplace_back(element.codeWScopeObject());
            break;
        default:
            continue;
        }
        deepest = std::max(deepest, static_cast<int>(open.size()));
    }
    return std::min(deepest, limit + 1);
}

}  // namespace bson
