#pragma once

// The wizard of a user project template. It has no pages: the host's new-project
// dialog puts the new project's name ("ProName") and folder ("RealProPath", ending in
// '\') into its settings, and Finish makes "<folder><name>.<extension>" a copy of the
// template stamped with its project name and today's date. The template is copied to
// a working copy in the host's temporary folder, stamped there, and put over the
// target (atomically) only when stamping succeeded, so a failure never harms an
// existing file at the target, and the template itself is never a target.

#include "rcp/wizard/Wizard.h"
#include "tessel/LibToolkit.h"

#include <map>
#include <string>

class CCreateUserProjectWizard : public rcp::wizard::Wizard {
public:
    // Puts "TemplatePath", "templatename" and "extension" of the descriptor's properties
    // (an absent key or a null map gives "") into the settings.
    explicit CCreateUserProjectWizard(const std::map<std::wstring, std::wstring>* properties);

    // Builds nothing: the wizard has no pages.
    void createPageControls(rcp::widgets::Composite* pageContainer) override;
    // True when the project was created (its path then in "工程文件路径"); false keeps
    // the wizard open.
    bool finishWizard() override;

    // Makes target a stamped copy of the template; false after telling the user why.
    bool CreateFromUserTemplate(const std::wstring& target);
    // Sets nameKey to nameValue and the creation date of the project file and saves it.
    // False, after the message "\n警告：新建工程：<name> 失败。", when the file does not
    // open as a project, when saving fails, or on an exception.
    bool StampNewProject(const std::wstring& projectPath, const std::wstring& nameKey, const std::wstring& nameValue);

    using Date = tessel::commkit::CDate;

protected:
    // Today's local date.
    virtual Date Today() const;
};
