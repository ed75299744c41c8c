#pragma once

// The module object: holds the module's instance handle, through which the platform
// finds the dialog templates compiled into the module (module/res). It is built while
// the module's statics are initialised, registering the templates with the platform,
// and unregisters them when the module's statics are destroyed.

#include "rcp/dialogs/ModuleResources.h"

class CDllModule {
public:
    // The one module object.
    static CDllModule& Get();

    // The handle every AutoUICreate::createView and ModuleDialog::DoModal of this
    // module passes; never null.
    rcp::HINSTANCE GetModuleInstance() const { return m_instance; }
    rcp::HINSTANCE GetResourceInstance() const { return m_instance; }

    CDllModule(const CDllModule&) = delete;
    CDllModule& operator=(const CDllModule&) = delete;

private:
    CDllModule();
    ~CDllModule();
    rcp::HINSTANCE m_instance = nullptr;
};
