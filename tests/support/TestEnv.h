#pragma once

// Test support: temporary folders, a host isolated from the user's real folders, and
// a capture of the host log.

#include <functional>
#include <string>
#include <vector>

namespace qxtest {

// A fresh folder below $TMPDIR, removed with everything in it on destruction.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return m_path; }
    // POSIX path of a file or folder below it.
    std::string file(const std::string& relative) const { return m_path + "/" + relative; }
    // Same, in the host's form ('\' separators).
    std::wstring hostFile(const std::string& relative) const;

private:
    std::string m_path;
};

// Writes a file (creating its folders); fails the test when it cannot.
void WriteFile(const std::string& posixPath, const std::string& bytes);
std::string ReadFile(const std::string& posixPath);
bool Exists(const std::string& posixPath);
// The names in a folder, sorted, without "." and ".."; none for a missing folder.
std::vector<std::string> FolderNames(const std::string& posixFolder);

// Points the host's installation at the source tree's product folder and its user data
// at a temporary folder, removed at exit, and clears the host's switches of the caller's
// environment (QX_NONINTERACTIVE, QX_PLUGIN_DIR). Called by the test mains before any test.
void IsolateHostFolders();
// The temporary user folder of this test program.
std::string IsolatedUserFolder();
std::string SourceDir();
std::string BinaryDir();

// Collects the lines written to the host log while it lives; nothing reaches the log file.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    std::vector<std::wstring> lines() const;
    // Lines of one logger, without the "<LEVEL> <name>: " prefix.
    std::vector<std::wstring> messages(const std::wstring& loggerName) const;
    void clear();

private:
    struct State;
    State* m_state;
};

} // namespace qxtest
