#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The access exchange of the market-server protocol: the server sends a challenge, the client answers
// with its access id and a proof that it knows the secret shared with the server, which never travels.
namespace norvane::tessel::comm {

inline constexpr std::size_t kChallengeLength = 8;
inline constexpr std::size_t kMaxAccessIdLength = 20;
inline constexpr std::size_t kProofLength = 8;
inline constexpr std::size_t kAccessAnswerLength = kMaxAccessIdLength + kProofLength;

// The MD5 digest of the bytes as 32 lower-case hexadecimal digits.
std::string Md5Hex(std::string_view text);

// The first 8 digits of the MD5 of the swapped halves of the MD5 of challenge, access id and secret.
std::string AccessProof(std::string_view challenge, std::string_view accessId, std::string_view accessSecret);

// The 28-byte answer: the access id padded with zero bytes to 20, then the proof. An id longer than 20
// bytes is cut; clients refuse such ids before they connect.
std::string AccessAnswer(std::string_view accessId, std::string_view proof);

}  // namespace norvane::tessel::comm
