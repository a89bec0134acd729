/*
 * Decodes one answer of the package download and lets it through when its stated size fits both
 * its bytes and the running total.
 */
#include "skylift/DownloadChunk.h"

#include "skylift/Base64.h"

#include <limits>
#include <stdexcept>

namespace skylift {

DownloadChunk::DownloadChunk(int bEof, long long readSize, const std::string& buffer, std::int32_t totalBefore)
    : decoded_(Base64::decode(buffer)), last_(bEof == 1) {
    const std::string position = " at position " + std::to_string(totalBefore);
    if (readSize < 0 || static_cast<unsigned long long>(readSize) > decoded_.size()) {
        throw std::range_error("chunk" + position + " says " + std::to_string(readSize) + " bytes but holds " +
                               std::to_string(decoded_.size()));
    }
    // Such a chunk would leave the position where it was, and the download would ask for the same
    // bytes again.
    if (readSize == 0 && !last_) {
        throw std::range_error("empty chunk" + position + " that is not the last");
    }
    // Subtracting keeps the test itself from overflowing: after 2147483000 bytes, 647 more pass
    // and 648 throw.
    if (readSize > std::numeric_limits<std::int32_t>::max() - totalBefore) {
        throw std::range_error("chunk" + position + " carries the package past 2147483647 bytes");
    }
    size_ = static_cast<std::size_t>(readSize);
    totalAfter_ = totalBefore + static_cast<std::int32_t>(readSize);
}

}  // namespace skylift
