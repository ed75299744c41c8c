#pragma once

// Wizards of the extension point "corvid.ui.newWizards". Platform code only.

#include "rcp/wizard/IWizard.h"
#include "sof/framework/Export.h"

#include <string>

namespace corvid {

// The wizard of the "wizard" element whose "id" is wizardId: created through the
// loaded modules (PluginRegistry::CreateObject) by its "class", with one page per
// "WizardPage" child, created by its "class", added in document order. Null with a
// one-line reason when the id is unknown, or a class answers no object or not a
// wizard or page.
CORVID_API tessel::share_ptr<rcp::Interface::IWizard> CreateNewWizard(const std::wstring& wizardId,
                                                                      std::wstring& error);

} // namespace corvid
