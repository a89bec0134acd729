/*
 * Builds the client's answer to a server challenge. AccessProof hashes the challenge and the
 * credentials in two passes of Md5Hex, and AccessAnswer lays out the id and that proof in a block
 * of fixed width.
 */
#include "dataservice/protobuf/AccessProof.h"

#include <boost/algorithm/hex.hpp>
#include <openssl/evp.h>

#include <algorithm>
#include <iterator>
#include <stdexcept>

namespace norvane::tessel::comm {

std::string Md5Hex(std::string_view text)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(text.data(), text.size(), digest, &length, EVP_md5(), nullptr) != 1) {
        throw std::runtime_error("the MD5 digest is not available");
    }
    std::string hex;
    boost::algorithm::hex_lower(digest, digest + length, std::back_inserter(hex));
    return hex;
}

std::string AccessProof(std::string_view challenge, std::string_view accessId, std::string_view accessSecret)
{
    std::string joined;
    joined.reserve(challenge.size() + accessId.size() + accessSecret.size());
    joined.append(challenge).append(accessId).append(accessSecret);
    const std::string first = Md5Hex(joined);
    // An MD5 digest of 16 bytes gives 32 digits, so both halves hold 16: a first digest AB is
    // hashed again as BA.
    const std::string swapped = first.substr(16) + first.substr(0, 16);
    return Md5Hex(swapped).substr(0, kProofLength);
}

std::string AccessAnswer(std::string_view accessId, std::string_view proof)
{
    // With a 4-byte id, bytes 0 to 3 hold it, 4 to 19 keep this zero fill and 20 to 27 take the
    // proof.
    std::string answer(kAccessAnswerLength, '\0');
    std::copy_n(accessId.begin(), std::min(accessId.size(), kMaxAccessIdLength), answer.begin());
    std::copy_n(proof.begin(), std::min(proof.size(), kProofLength), answer.begin() + kMaxAccessIdLength);
    return answer;
}

}  // namespace norvane::tessel::comm
