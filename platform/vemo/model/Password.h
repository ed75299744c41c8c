#pragma once

// Password verifiers (libsodium crypto_pwhash_str). Platform-private.

#include <string>

namespace vemo::password {

// True for a whole verifier "$argon2id$v=19$m=..,t=..,p=1$salt$hash" (or "$argon2i$")
// that Verify would check, within the caps below. Anything else, however close, is
// not a verifier: where it stands for a password it is hashed like any other text.
bool IsVerifier(const std::string& text);
// A new salted verifier of the UTF-8 password; "" when the library fails.
std::string MakeVerifier(const std::string& password);
// Constant-time check. Refused (false, with reason) when the verifier is malformed or
// asks for more than the caps: at most 4 passes, 256 MiB, one lane.
bool Verify(const std::string& verifier, const std::string& typed, std::string* reason = nullptr);

} // namespace vemo::password
