#pragma once

#include "tesselcore/render/Image.h"
#include "tesselcore/runtime/ObjectLocalPtr.h"

#include <cstddef>
#include <list>
#include <string>
#include <string_view>
#include <unordered_map>

namespace norvane::tessel {

// The pictures a rendering context has loaded, by resource path, so that a path asked for again gets
// the same image: bounded by the bytes their pixels and entries take, the one asked for least recently
// leaving first, so that the pictures of pages long gone or of verification pictures refreshed again and
// again do not stay for the life of the window. An image still held elsewhere lives on when it leaves;
// its path asked for again then loads it anew.
class PictureCache {
public:
    // Two of the largest pictures the decoder allows, and a mebibyte for smaller ones.
    static constexpr std::size_t kCapacity = std::size_t(129) << 20;
    // What an entry costs besides its pixels: the entry, its index and a path of common length.
    static constexpr std::size_t kEntryBytes = 256;

    explicit PictureCache(std::size_t capacity = kCapacity) : capacity_(capacity) {}
    PictureCache(const PictureCache&) = delete;
    PictureCache& operator=(const PictureCache&) = delete;

    // The image of the path, now the most recently used; an empty handle when there is none.
    ObjectLocalPtr<Image> Find(const std::wstring& path);
    // Keeps the image under the path, then lets the least recently used others go while the total
    // passes the capacity: the image just kept stays even when it alone passes it.
    void Keep(const std::wstring& path, ObjectLocalPtr<Image> image);

    std::size_t GetBytes() const { return bytes_; }
    std::size_t GetSize() const { return index_.size(); }

private:
    struct Entry {
        std::wstring path;
        ObjectLocalPtr<Image> image;
        std::size_t bytes = 0;
    };
    using Entries = std::list<Entry>;

    void Drop(Entries::iterator entry);

    std::size_t capacity_;
    std::size_t bytes_ = 0;
    // The most recently used first.
    Entries entries_;
    // Keyed on the entries' own paths.
    std::unordered_map<std::wstring_view, Entries::iterator> index_;
};

}  // namespace norvane::tessel
