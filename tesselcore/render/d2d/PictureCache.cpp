/*
 * Keeps images in a list ordered by last use, with an index of views into the paths the entries
 * own; both change together, as does the running byte total.
 */
#include "tesselcore/render/d2d/PictureCache.h"

namespace norvane::tessel {

namespace {

std::size_t CostOf(const std::wstring& path, const Image& image)
{
    const std::size_t pixels = static_cast<std::size_t>(image.GetWidth()) * static_cast<std::size_t>(image.GetHeight());
    return pixels * 4 + path.size() * sizeof(wchar_t) + PictureCache::kEntryBytes;
}

}  // namespace

ObjectLocalPtr<Image> PictureCache::Find(const std::wstring& path)
{
    const auto found = index_.find(path);
    if (found == index_.end()) {
        return nullptr;
    }
    // Splicing relinks the node in place, so the index's iterator and view stay valid.
    entries_.splice(entries_.begin(), entries_, found->second);
    return found->second->image;
}

void PictureCache::Keep(const std::wstring& path, ObjectLocalPtr<Image> image)
{
    if (const auto found = index_.find(path); found != index_.end()) {
        Drop(found->second);
    }
    const std::size_t bytes = CostOf(path, *image);
    entries_.push_front(Entry{path, std::move(image), bytes});
    index_.emplace(entries_.front().path, entries_.begin());
    bytes_ += bytes;
    while (bytes_ > capacity_ && entries_.size() > 1) {
        Drop(std::prev(entries_.end()));
    }
}

void PictureCache::Drop(Entries::iterator entry)
{
    bytes_ -= entry->bytes;
    // The index key views this entry's path, so it must go while the entry still exists.
    index_.erase(entry->path);
    entries_.erase(entry);
}

}  // namespace norvane::tessel
