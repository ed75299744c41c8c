#pragma once

// The project object: one document tree, its file and the lock on it. Platform-private.

#include "FileLock.h"
#include "ProjectNodes.h"

#include "vemo/model/BillProject.h"

#include <memory>
#include <string>
#include <string_view>

namespace vemo {

inline constexpr int kFormatVersion = 1;

// See vemo::ParseFormatVersion (vemo/ProjectAuthoring.h); the text in UTF-8.
bool ParseFormatVersion(std::string_view text, int& version);

class CBillProject final : public VemoProjectLib::IBillProject {
public:
    CBillProject();
    ~CBillProject() override;

    bool LoadProject(const std::wstring& path, const std::wstring& password, int mode) override;
    bool SaveAs(const std::wstring& path) override;
    void Close() override;
    bool Open(const std::wstring& path, const std::wstring& password, int mode) override;
    bool Save() override { return SaveAs(std::wstring()); }
    VemoProjectLib::IEditState* GetEditState() override;
    int GetProjectNumber() const override { return m_number; }
    VemoProjectLib::IFreeReportList* GetFreeReports() override;
    VemoProjectLib::IBillCommonPart* GetCommonPart() override;
    std::wstring GetProjectKey() const override;
    VemoProjectLib::IFeeSetLibrary* GetFeeSetLibrary() override;
    std::wstring GetLastError() const override { return m_error; }
    std::wstring GetFilePath() const override { return m_open ? m_path : std::wstring(); }
    bool IsOpen() const override { return m_open; }
    void Release() override;

    VemoProjectLib::ITableContainer* GetTableContainer() override;
    VemoProjectLib::IFeeTableContainer* GetFeeTableContainer() override;
    VemoProjectLib::IParameterResources* GetParameterResources() override;
    void FinishEdit() override;
    VemoProjectLib::IDataEntries* GetDataEntries() override;
    bool IsRestricted() const override;

    CProjectRoot& Root() { return *m_root; }
    CNodeStore& Store() { return *m_store; }
    // Authoring: keep item 98 as it is when saving.
    void SetStampVersion(bool on) { m_stampVersion = on; }

private:
    // LoadProject and SaveAs without the out-of-memory boundary.
    bool Load(const std::wstring& path, const std::wstring& password, int mode);
    bool Write(const std::wstring& path);
    template <class I>
    I* Part(Name name);
    // The tree of root, in store, replaces the project's; the old one stays alive in the
    // new store, so pointers into it stay valid.
    void ReplaceRoot(std::shared_ptr<CNodeStore> store, CProjectRoot* root);
    void ReplaceWithEmpty();
    bool Fail(std::wstring message);

    std::shared_ptr<CNodeStore> m_store;
    CProjectRoot* m_root = nullptr;
    CFileLock m_lock;
    std::wstring m_path;
    int m_mode = 1;
    bool m_open = false;
    bool m_stampVersion = true;
    int m_number = 0;
    std::wstring m_error;
};

// A root with every part a project has, in the store; standard adds the layers, tables
// and defaults of a new project.
CProjectRoot* MakeProjectRoot(CNodeStore& store, bool standard);
// Creates the parts a file may leave out.
void EnsureStructure(CProjectRoot& root);

} // namespace vemo
