#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace skylift {

// One chunk of the install package as the chunked download takes it: its Base64 buffer decoded,
// and its readSize checked against the bytes it decoded to and against the running total.
class DownloadChunk {
public:
    // Throws std::invalid_argument for a buffer that is no Base64 text, and std::range_error for a
    // readSize that is negative, larger than the decoded bytes, 0 on a chunk that is not the last,
    // or that would carry the total past 2,147,483,647.
    DownloadChunk(int bEof, long long readSize, const std::string& buffer, std::int32_t totalBefore);

    // The readSize first bytes of the decoded buffer.
    std::string_view bytes() const { return std::string_view(decoded_).substr(0, size_); }
    bool last() const { return last_; }
    std::int32_t totalAfter() const { return totalAfter_; }

private:
    std::string decoded_;
    std::size_t size_ = 0;
    bool last_ = false;
    std::int32_t totalAfter_ = 0;
};

}  // namespace skylift
