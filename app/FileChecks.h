#pragma once

// Checks and preparations of the files a command names, before the module gets them,
// so that the user hears the real reason in one sentence.

#include <string>
#include <vector>

namespace qxhost {

// The folder and its missing parents (mode 0777 & ~umask). False with the sentence
// that names the folder and the reason, in Chinese:
// "无法创建文件夹 /proc/nope：上一级不存在，或不允许在其中创建文件夹".
// Each folder it made is added to *made when given.
bool MakeFolders(const std::string& folder, std::wstring& problem, std::vector<std::string>* made = nullptr);

// The folders MakeFolders made, removed again (the empty ones, deepest first) unless
// kept: a run that failed leaves no empty folder behind.
class MadeFolders {
public:
    MadeFolders() = default;
    ~MadeFolders();
    MadeFolders(const MadeFolders&) = delete;
    MadeFolders& operator=(const MadeFolders&) = delete;
    std::vector<std::string>* list() { return &m_folders; }
    void keep() { m_folders.clear(); }

private:
    std::vector<std::string> m_folders;
};

// True when the file starts like a project file: its first element (after a byte
// order mark, the XML declaration, comments and a document type) is BillProject.
// A file that does not is no project, whatever else it holds (docs/cli.md: "不是工程文件").
bool LooksLikeProjectFile(const std::string& path);

} // namespace qxhost
