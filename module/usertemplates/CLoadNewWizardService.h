#pragma once

// The user-template wizard loading service "QD_导入新建向导服务". Each LoadNewWizards
// replaces the user-template entries of the host's wizard registry (category
// "00corvid.category.UserProject"; the other entries stay) by one
// CNewUserProjectWizardDescriptor per project file of the user template folder
// (GetPluginTemplateFolder("") + "用户模板\工程模板\", files "*" + the extension that
// System.xmd names "用户工程模板"). A template's one-line summary is read from a working
// copy in the host's temporary folder: the template folder itself is never written.
// Runs on the user-interface thread.

#include "rcp/workbench/WizardRegistry.h"
#include "services/ILoadNewWizardService.h"

#include <string>
#include <vector>

class CLoadNewWizardService : public Bill_Rcp::Service_Rcp::ILoadNewWizardService {
public:
    void LoadNewWizards() override;

    // The user template folder (ends with a separator).
    static std::wstring GetUserTemplateFolder();
    // System.xmd's TemplateExtendNameList/用户工程模板 (".xmd"); "" when the file, the
    // list or the element is missing, and then every file of the folder is tried.
    static std::wstring GetUserTemplateExtension();
    // One text per code (6 工程性质, 5 style, 3 phase name, 7 voltage, 8 地区类型,
    // 88 profession; "" for any other code), read from a working copy of the template.
    // False when the template is missing, cannot be copied or opened (after the box
    // "打开工程工程失败！"), or its working copy cannot be deleted.
    static bool ReadTemplateSummary(const std::wstring& templatePath, const std::vector<int>& codes,
                                    std::vector<std::wstring>& texts);
    // The texts with the separator between them; "" for none.
    static std::wstring JoinTexts(const std::vector<std::wstring>& texts, const std::wstring& separator);

private:
    void RemoveUserTemplateWizards();
    void ScanUserTemplates(const std::wstring& extension, const std::wstring& folder);

    tessel::share_ptr<rcp::WizardRegistry> m_registry;
    std::vector<int> m_codes;
};
