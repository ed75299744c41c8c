#pragma once

// The wizard behind the host's entries for a new bill-of-quantities project. The host
// creates it by "corvid.rcp.wizards.qd.newwizard", adds the pages its entry lists and
// puts its own values into the settings ("插件名称", "TemplatePath", "ProName",
// "ProPath", "extension", ...). The wizard prepares the settings the pages and the
// creation need, answers the container, and on Finish hands the "NewProjectInfo"
// request to the creation service "QD_新建清单工程服务".

#include "rcp/wizard/Wizard.h"

#include <string>

class CNewTBWizard : public rcp::wizard::Wizard {
public:
    CNewTBWizard();
    ~CNewTBWizard() override;

    bool canFinish() override;
    void createPageControls(rcp::widgets::Composite* pageContainer) override;
    bool needsFinishButton() override;
    bool performCancel() override;
    bool finishWizard() override;
    bool setWizardSize(rcp::widgets::Size& size) override;
    bool setButtonVisiable() override;

    // The "NewProjectInfo" request of the current settings: one "Item" per entry of the
    // template folder's "新建工程字段配置.xml"; "" without settings.
    std::wstring BuildProjectInfoList();
    // That field configuration: the plug-in template folder of "插件名称" + "工程模板\" +
    // "TemplatePath" + "新建工程字段配置.xml". The finish page lists its fields, so the
    // summary shows what the request carries.
    static std::wstring FieldConfigurationPath(const rcp::wizard::DialogSettings& settings);
    // Puts the template folder, template names, profession, file path and user folder.
    void PrepareSettings();

private:
    // Plug-in template folder + "工程模板\" + "TemplatePath"; puts "插件名称" back and "插件路径".
    std::wstring TemplateFolder();
    bool IsCurrentPage(bool first) const;
};
