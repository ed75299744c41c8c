#pragma once

// One creation of a project. The creation service builds one on the stack of the
// thread that creates and runs its pipeline; the pipeline's steps are further
// operations of this object. Not copied; lives for one creation.
//
// The pipeline (docs/creation.md): ReadRequest, ResolveTemplate, PrepareFolders, then
// BuildProjectFile, which works on a working copy of the template project in the
// host's temporary folder and copies it to "工程文件路径" at the end. Every failure that
// BuildProjectFile meets is shown in a warning message box titled "新建工程" before
// RunCreation answers "".

#include "create/CreationSupport.h"
#include "rcp/wizard/DialogSettings.h"
#include "tessel/share_ptr.h"
#include "vemo/model/BillProject.h"

#include <memory>
#include <string>
#include <vector>

class CCreateBillProject {
public:
    CCreateBillProject();
    ~CCreateBillProject();
    CCreateBillProject(const CCreateBillProject&) = delete;
    CCreateBillProject& operator=(const CCreateBillProject&) = delete;

    // The folder of the working copies (the host's "临时目录") as a folder; "" until the
    // folders are prepared.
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

    // The whole creation from a "NewProjectInfo" request: the path of the created
    // project file (also put into result), or "" when the creation failed. Exceptions
    // of the steps outside their own guards pass to the caller; the working copy is
    // deleted also then.
    std::wstring RunCreation(std::wstring& result, const std::wstring& request);

    // Takes every "Item" of the request ("名称" -> "值", a later key replaces an earlier
    // one) and fills an empty "组价方式". A text that is not a "NewProjectInfo"
    // document gives nothing, silently.
    void ReadRequest(const std::wstring& request);
    // Puts "模板路径" and what "工程模板配置文件.xml" and the template project file of
    // that folder say. Missing or unreadable files put nothing, silently.
    void ResolveTemplate();
    // The project type word of template file names for "新建工程阶段".
    std::wstring StageToProjectType() const;
    // Sets the temp folder (created when missing), the template file and the bid flag,
    // and puts "是否导入工程量清单" and "预算转清单".
    void PrepareFolders();
    // Working copy, properties, template data, coefficients, recalculation, copy to the
    // target. False after showing the reason; the target is then untouched. A project
    // created without some of the template files its settings name (missing) is a
    // success that says so, in one warning naming them. One that is there but could not
    // be read or used (damaged) fails the creation, naming it.
    bool BuildProjectFile();
    // True, after showing the read failure and the file it names, when a file of the
    // installation that is there could not be read or used since the creation began
    // (CFileToolkit::TakeReadError).
    bool ReadErrorStops() const;
    // Fills the opened working copy from the template data, updates its cost tables,
    // line features and coefficients, recalculates it and saves it. False with the
    // reason in error.
    bool UpdateFromTemplate(bool bid, std::wstring& error, const std::wstring& workingCopy,
                            const tessel::share_ptr<rcp::wizard::DialogSettings>& settings);

    // Writes the attributes of the new project into the working copy and saves it.
    // False with the reason in error ("打开清单工程失败。", "保存清单工程属性信息失败！").
    bool ApplyProjectProperties(const std::wstring& workingCopy, std::wstring& error);
    // The budget word ("概算", "预算", "估算", "结算") of "预算类型", when it names one.
    void BudgetTypeWord(VemoProjectLib::IBillProjectInfo* info) const;
    // The default price-adjustment coefficients (items 160 and 172) from
    // "调差系数文件配置.xmd" of the installation. Silent when the file is missing.
    static void ApplyAdjustmentDefaults(VemoProjectLib::IBillProjectInfo* info);
    // A request with a location (工程所在地) and no region class (地区类型), as the key
    // page with altitude hands it over, gets the region class whose locations
    // "调差系数文件配置.xmd" lists the location under: the rates that follow the region
    // class then follow the location, whatever the entry. Silent when the file is
    // missing or lists the location nowhere.
    void DeriveRegionClass();
    // The resource adjustment coefficients ("TcXsItem") of the property file. Silent
    // when the file is missing; an item whose settings value is empty or not a number
    // is skipped (a 0 would wipe out that resource's cost in the whole project).
    static void ApplyCoefficientItems(const std::wstring& propertyFile, VemoProjectLib::IBillProject* project,
                                      const rcp::wizard::DialogSettings& settings);

    // Import stages: copies the attributes that "导入工程量清单属性配置.xml" lists from the
    // imported file into the settings (an empty one keeps the request's value), and puts
    // its base name under item 110.
    // Converts a copy of the imported file against the working copy and puts the result
    // in the working copy's place. Both only open a copy in the temp folder: the copy
    // that ImportBoqOptions opens stays open and is handed on to ConvertImportedBoq of
    // the same file, so the bill is copied and read once; it is closed and deleted by the
    // conversion, at the end of BuildProjectFile, or with this object, whichever comes
    // first. False with the reason in error.
    bool ImportBoqOptions(const std::wstring& boqFile, std::wstring& error);
    bool ConvertImportedBoq(const std::wstring& boqFile, const std::wstring& workingCopy, std::wstring& error);

private:
    // A copy of an imported bill in the temp folder, opened for the conversion.
    struct ImportedCopy {
        explicit ImportedCopy(const std::wstring& file, std::wstring copyPath)
            : boqFile(file), path(copyPath), remover(std::move(copyPath))
        {
        }
        std::wstring boqFile;
        std::wstring path;
        common::FileRemover remover;    // goes last: the project is closed before
        common::ProjectHandle project;  // null until opened, and once handed on
    };
    // A copy of boqFile in the temp folder (null when it cannot be made).
    std::unique_ptr<ImportedCopy> CopyImported(const std::wstring& boqFile) const;

    std::unique_ptr<ImportedCopy> m_importedCopy;
    std::wstring m_tempFolder;
    std::wstring m_templateFile;
    tessel::share_ptr<rcp::wizard::DialogSettings> m_settings;
    bool m_bid = false;
    // Template files named by the settings that the template data run did not find.
    std::vector<std::wstring> m_missingTemplates;
    bool m_uncalculated = false; // the created project's amounts could not be computed
};
