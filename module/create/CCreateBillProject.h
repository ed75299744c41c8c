#pragma once

// One creation of a project. The creation service builds one on the stack of the
// thread that creates and runs its pipeline; the pipeline's steps are further
// operations of this object. Not copied; lives for one creation.

#include "rcp/wizard/DialogSettings.h"
#include "tessel/share_ptr.h"

#include <string>

class CCreateBillProject {
public:
    CCreateBillProject();
    CCreateBillProject(const CCreateBillProject&) = delete;
    CCreateBillProject& operator=(const CCreateBillProject&) = delete;

    // The creation root + "临时目录" as a folder; "" until the folders are prepared.
    const std::wstring& GetTempFolder() const { return m_tempFolder; }
    // Full path of the template project file; "" until the folders are prepared.
    const std::wstring& GetTemplateFile() const { return m_templateFile; }
    // The creation's own settings (never the wizard's), shared with the template data
    // builders and the import converter. Never null.
    const tessel::share_ptr<rcp::wizard::DialogSettings>& GetSettings() const { return m_settings; }
    // True for a bid quotation ("投标报价", "工程量清单导投标").
    bool IsBid() const { return m_bid; }

    // A fresh working-copy path in the temp folder (see MakeWorkingCopyPath); nothing
    // is created.
    std::wstring NewWorkingCopyPath() const;

private:
    std::wstring m_tempFolder;
    std::wstring m_templateFile;
    tessel::share_ptr<rcp::wizard::DialogSettings> m_settings;
    bool m_bid = false;
};
