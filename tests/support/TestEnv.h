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

// The variables that choose the user's folders (HOME, QX_USER, XDG_CONFIG_HOME,
// XDG_STATE_HOME, XDG_CACHE_HOME, XDG_DATA_HOME), cleared for one test with HOME (and
// XDG_DATA_HOME when given) set to folders of the test's, and put back, with the
// isolated host folders, when it goes. The host's folders are chosen afresh.
class XdgEnvironment {
public:
    explicit XdgEnvironment(const std::string& home, const std::string& dataHome = std::string());
    ~XdgEnvironment();
    XdgEnvironment(const XdgEnvironment&) = delete;
    XdgEnvironment& operator=(const XdgEnvironment&) = delete;
    static const std::vector<const char*>& Variables();

private:
    std::vector<std::pair<std::string, std::string>> m_saved;
};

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
