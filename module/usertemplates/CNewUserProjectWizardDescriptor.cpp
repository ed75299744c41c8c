#include "usertemplates/CNewUserProjectWizardDescriptor.h"

#include "usertemplates/CCreateUserProjectWizard.h"

tessel::share_ptr<rcp::Interface::IWizard> CNewUserProjectWizardDescriptor::createWizard()
{
    return std::make_shared<CCreateUserProjectWizard>(GetProperties());
}
