#pragma once

// The entry of one user project template in the host's new-project dialog. Everything
// lives in the base's property map ("wizardid" the template's path, "title", "subtitle",
// "category" "00corvid.category.UserProject", "extension", "icon", "TemplatePath",
// "templatename", ...); the getters read it. Its wizard copies the template.

#include "rcp/extension/WizardDescriptor.h"

class CNewUserProjectWizardDescriptor : public rcp::extensionpoint::CustomWizardDescriptor {
public:
    // A new CCreateUserProjectWizard with the template's folder, file name and extension.
    tessel::share_ptr<rcp::Interface::IWizard> createWizard() override;
};
