#pragma once

// The plug-in's presence in the host.
//
// Lifecycle: the host creates the activator by the key
// "rcp::core::plugin::qxbillnewtbproject", starts it with its bundle context and stops
// it at shutdown. Created (becomes the default plug-in) -> started (the service
// locator exists; the user-template wizard loading service "QD_导入新建向导服务",
// which the activator keeps a reference to, and the creation service
// "QD_新建清单工程服务" are registered, and stay so until the host ends) -> stopped
// (the locator and the activator's reference to the loading service are gone;
// stopping again is harmless) -> destroyed. Start with a null context does nothing.
// Everything runs on the host's user-interface thread.

#include "common/PluginAccess.h"
#include "common/ServiceLocator.h"
#include "rcp/core/AbstractUIPlugin.h"
#include "rcp/workbench/ImageDescriptor.h"
#include "usertemplates/CLoadNewWizardService.h"

#include <memory>
#include <string>
#include <unordered_map>

class CQxBillNewZBTBProjectRCPPlugin : public rcp::core::AbstractUIPlugin, public common::IPluginAccess {
public:
    CQxBillNewZBTBProjectRCPPlugin();
    ~CQxBillNewZBTBProjectRCPPlugin() override;

    void startPlugin(sof::framework::IBundleContext* context) override;
    void stopPlugin(sof::framework::IBundleContext* context) override;

    // Null before start and after stop.
    CServiceLocator* getServiceLocator() const override;

    // The title image of a wizard page class, from the "TitleImage" of its first
    // "WizardPage" element under "corvid.ui.newWizards"; the descriptor of the empty
    // key for a page that is not listed.
    tessel::share_ptr<rcp::ImageDescriptor> GetPageImageDescriptor(const std::wstring& pageClassKey) override;

private:
    void LoadPageTitleImages();

    std::unique_ptr<CServiceLocator> m_serviceLocator;
    tessel::share_ptr<CLoadNewWizardService> m_loadNewWizardService;
    std::unordered_map<std::wstring, std::wstring> m_pageTitleImages;
};

// The activator constructed last; null once that one is destroyed.
CQxBillNewZBTBProjectRCPPlugin* getDefaultPlugin();
