#include "Password.h"

#include "vemo/PasswordCost.h"

#include <sodium.h>

#include <atomic>
#include <charconv>
#include <cstdint>
#include <string_view>

namespace vemo {

namespace {

std::atomic<PasswordCost> g_cost{PasswordCost::Interactive};

constexpr unsigned long long kMaxPasses = 4;
constexpr unsigned long long kMaxMemoryKiB = 256ull * 1024;

bool ReadNumber(std::string_view& text, std::string_view prefix, unsigned long long& value)
{
    if (text.substr(0, prefix.size()) != prefix)
        return false;
    text.remove_prefix(prefix.size());
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || ptr == text.data())
        return false;
    text.remove_prefix(static_cast<std::size_t>(ptr - text.data()));
    return true;
}

// Reads "$argon2id$v=19$m=65536,t=2,p=1$salt$hash" far enough to know its cost.
bool ParseCost(const std::string& verifier, unsigned long long& memoryKiB, unsigned long long& passes,
               unsigned long long& lanes)
{
    std::string_view text = verifier;
    if (text.substr(0, 10) == "$argon2id$")
        text.remove_prefix(10);
    else if (text.substr(0, 9) == "$argon2i$")
        text.remove_prefix(9);
    else
        return false;
    unsigned long long version = 0;
    if (!ReadNumber(text, "v=", version) || text.empty() || text.front() != '$')
        return false;
    text.remove_prefix(1);
    if (!ReadNumber(text, "m=", memoryKiB) || !ReadNumber(text, ",t=", passes) || !ReadNumber(text, ",p=", lanes))
        return false;
    return !text.empty() && text.front() == '$';
}

bool IsBase64(std::string_view text)
{
    if (text.empty())
        return false;
    for (char c : text)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/'))
            return false;
    return true;
}

// The whole verifier: cost, then "$salt$hash" in unpadded base64 and nothing after.
bool ParseWhole(const std::string& verifier, unsigned long long& memoryKiB, unsigned long long& passes,
                unsigned long long& lanes)
{
    if (!ParseCost(verifier, memoryKiB, passes, lanes) || verifier.size() >= crypto_pwhash_STRBYTES)
        return false;
    std::string_view rest = verifier;
    rest.remove_prefix(rest.find(",p="));
    rest.remove_prefix(rest.find('$') + 1);
    const std::size_t dollar = rest.find('$');
    return dollar != std::string_view::npos && IsBase64(rest.substr(0, dollar)) && IsBase64(rest.substr(dollar + 1));
}

bool WithinCaps(unsigned long long memoryKiB, unsigned long long passes, unsigned long long lanes)
{
    return passes >= 1 && passes <= kMaxPasses && memoryKiB <= kMaxMemoryKiB && lanes == 1;
}

bool InitSodium()
{
    static const bool ok = sodium_init() >= 0;
    return ok;
}

} // namespace

void SetPasswordCost(PasswordCost cost) { g_cost = cost; }
PasswordCost GetPasswordCost() { return g_cost; }

namespace password {

bool IsVerifier(const std::string& text)
{
    unsigned long long m = 0, t = 0, p = 0;
    return ParseWhole(text, m, t, p) && WithinCaps(m, t, p);
}

std::string MakeVerifier(const std::string& password)
{
    if (!InitSodium())
        return std::string();
    const bool minimal = g_cost == PasswordCost::Minimal;
    const unsigned long long ops = minimal ? crypto_pwhash_OPSLIMIT_MIN : crypto_pwhash_OPSLIMIT_INTERACTIVE;
    const std::size_t mem = minimal ? crypto_pwhash_MEMLIMIT_MIN : crypto_pwhash_MEMLIMIT_INTERACTIVE;
    char out[crypto_pwhash_STRBYTES] = {};
    if (crypto_pwhash_str(out, password.data(), password.size(), ops, mem) != 0)
        return std::string();
    return std::string(out);
}

bool Verify(const std::string& verifier, const std::string& typed, std::string* reason)
{
    unsigned long long memoryKiB = 0, passes = 0, lanes = 0;
    if (!ParseWhole(verifier, memoryKiB, passes, lanes)) {
        if (reason)
            *reason = "not a password verifier";
        return false;
    }
    if (!WithinCaps(memoryKiB, passes, lanes)) {
        if (reason)
            *reason = "the verifier asks for more than the allowed cost";
        return false;
    }
    if (!InitSodium()) {
        if (reason)
            *reason = "the crypto library did not start";
        return false;
    }
    return crypto_pwhash_str_verify(verifier.c_str(), typed.data(), typed.size()) == 0;
}

} // namespace password

} // namespace vemo
