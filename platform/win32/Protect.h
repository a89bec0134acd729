#pragma once
// Per-user protection of small secrets kept in settings files: a text is sealed with AES-256-GCM
// under a key of 32 random bytes that only the user can read ($XDG_CONFIG_HOME/varselex/
// protect.key, or ~/.config/varselex/protect.key), made at the first Protect. A copied file, or
// another user of the machine, cannot read the secret; the user's own processes can.

#include <optional>
#include <string>

namespace win32 {

// The sealed form of the text: Base64 (standard alphabet, no line breaks) of "VP1", a 12-byte
// nonce, the ciphertext and its 16-byte tag. Nothing when no usable key can be had.
std::optional<std::string> Protect(const std::string& utf8);

// The text that Protect sealed; nothing for a text that is not in the sealed form, was sealed
// under another key, or was changed.
std::optional<std::string> Unprotect(const std::string& text);

// Where the key file is; an empty path goes back to the user's configuration folder. For tests.
void SetProtectKeyPath(const std::string& path);

}  // namespace win32
