#include "TempDir.h"

#include "tessel/HostPath.h"
#include "tessel/Utf8.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace kotessel_test {

TempDir::TempDir()
{
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/kotessel-test-XXXXXX";
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    m_posix = pattern;
}

TempDir::~TempDir()
{
    std::error_code ec;
    // Read-only entries left by a test do not stop the owner (and root) from removing them.
    std::filesystem::remove_all(std::filesystem::path(m_posix), ec);
}

std::wstring TempDir::host() const
{
    return tessel::path::FromPosix(m_posix) + L"\\";
}

std::vector<std::string> TempDir::Names() const
{
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(m_posix)))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string U8(const std::wstring& text)
{
    return tessel::text::ToUtf8(text);
}

void WriteBytes(const std::string& posixPath, std::string_view bytes)
{
    std::ofstream out(std::filesystem::path(posixPath), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + posixPath);
}

std::string ReadBytes(const std::string& posixPath)
{
    std::ifstream in(std::filesystem::path(posixPath), std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + posixPath);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace kotessel_test
