#pragma once

// The check of a bill-of-quantities file offered for import: it exists, nobody holds
// it, it opens as a project, no newer software saved it, and its nature, kind and
// profession are the wizard's; a password it carries must be typed. The file is read
// only through a working copy in the share data folder, which is closed and deleted
// before the check returns; the user's file is never changed, its mode included.

#include "check/IProjectFileChecker.h"

#include <functional>
#include <string>

namespace VemoProjectLib {
class IBillProject;
}

class CCheckDZBSProjectFile : public IProjectFileChecker {
public:
    // Asks the user for a password; true when the right one was typed.
    using PasswordPrompt = std::function<bool(const std::wstring& verifier, bool readOnly)>;

    CCheckDZBSProjectFile(const std::wstring& nature, const std::wstring& profession,
                          const std::wstring& creationTemplate);
    ~CCheckDZBSProjectFile() override;
    CCheckDZBSProjectFile(const CCheckDZBSProjectFile&) = delete;
    CCheckDZBSProjectFile& operator=(const CCheckDZBSProjectFile&) = delete;

    bool CheckProjectFile(std::wstring path, std::wstring& error) override;

    // 0 "线路专业", 1 "变电专业", 2 "发电专业", -1 "未知专业类型", others "".
    static std::wstring GetProfessionText(int profession);
    // "线路" 0, "变电" 1, "发电" 2, "核电" 3; any other text -1 (unknown).
    static int ProfessionCode(const std::wstring& profession);

    int GetExpectedProfession() const { return m_profession; }
    // Replaces the password dialog (scripted runs).
    void SetPasswordPrompt(PasswordPrompt prompt) { m_prompt = std::move(prompt); }

private:
    bool OpenProject(const std::wstring& copyPath, std::wstring& error);
    bool CheckOpened(std::wstring& error);
    bool AskPassword(const std::wstring& verifier, bool readOnly);
    void ReleaseProject();

    std::wstring m_nature;
    int m_profession;
    std::wstring m_creationTemplate;
    VemoProjectLib::IBillProject* m_project = nullptr;
    PasswordPrompt m_prompt;
};
