#pragma once

// A private temporary folder for one test, removed with everything in it.

#include <string>
#include <string_view>
#include <vector>

namespace kotessel_test {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // The folder as a POSIX path (no trailing '/') and as a host path ending in '\'.
    const std::string& posix() const { return m_posix; }
    std::wstring host() const;
    std::string Posix(std::string_view name) const { return m_posix + "/" + std::string(name); }
    std::wstring Host(std::wstring_view name) const { return host() + std::wstring(name); }
    // Names in the folder, sorted ("." and ".." left out).
    std::vector<std::string> Names() const;

private:
    std::string m_posix;
};

// UTF-8 of a wide text, for failure messages.
std::string U8(const std::wstring& text);

void WriteBytes(const std::string& posixPath, std::string_view bytes);
// Whole content; throws std::runtime_error when the file cannot be read.
std::string ReadBytes(const std::string& posixPath);

} // namespace kotessel_test
