#pragma once

// Password verifiers (libsodium crypto_pwhash_str). Platform-private.

#include <string>

namespace vemo::password {

// True for a text in the verifier form "$argon2id$..." or "$argon2i$...".
bool IsVerifier(const std::string& text);
// A new salted verifier of the UTF-8 password; "" when the library fails.
std::string MakeVerifier(const std::string& password);
// Constant-time check. Refused (false, with reason) when the verifier is malformed or
// asks for more than the caps: at most 4 passes, 256 MiB, one lane.
bool Verify(const std::string& verifier, const std::string& typed, std::string* reason = nullptr);

} // namespace vemo::password
