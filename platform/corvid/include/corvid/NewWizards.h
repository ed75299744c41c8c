#pragma once

// The entries of the host's new-project dialog: descriptors of the wizard registry
// (rcp::WorkbenchPlugin::getWizardRegistry), made from the "wizard" elements of
// "corvid.ui.newWizards" when a plug-in is loaded, and the values the host puts into a
// wizard's settings before it runs. Platform code only; docs/plugin-xml.md.

#include "rcp/extension/WizardDescriptor.h"
#include "rcp/wizard/DialogSettings.h"
#include "rcp/wizard/IWizard.h"
#include "sof/framework/Export.h"

#include <string>

namespace corvid {

struct PluginManifest;

// The category of the entries that carry none.
CORVID_API extern const wchar_t* const DefaultWizardCategory;

// Adds one descriptor per "wizard" element (any depth) of the manifest's
// "corvid.ui.newWizards" extensions to the wizard registry. Its wizard is created
// through the loaded modules by "class", with one page per "WizardPage" element below
// it (any depth, document order), and gets the entry's settings: "插件名称" from
// "pluginName", "TemplatePath" from "templatePath", "extension" from "extension", and
// one value per "Setting" child (key, value). Answers how many were added.
CORVID_API int AddExtensionWizards(const PluginManifest& manifest);

// The wizard of the registry's entry of that id. Null with a one-line reason when the
// id is unknown or its wizard cannot be made.
CORVID_API tessel::share_ptr<rcp::Interface::IWizard> CreateNewWizard(const std::wstring& wizardId,
                                                                      std::wstring& error);

// What the user gives in the host's new-project dialog.
struct CORVID_API NewProjectValues {
    std::wstring name;   // file name without extension
    std::wstring folder; // host form; a separator is added when it lacks one
    bool network = false;
};

// Puts "ProName", "ProPath" and "RealProPath" (both the folder, ending in '\') and
// "是否为网络工程" ("是" or "否") into the settings.
CORVID_API void PutNewProjectValues(rcp::wizard::DialogSettings& settings, const NewProjectValues& values);

} // namespace corvid
