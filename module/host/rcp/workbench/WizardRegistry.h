#pragma once

#include "rcp/extension/WizardDescriptor.h"
#include "sof/framework/IObject.h"
#include "tessel/share_ptr.h"

#include <mutex>
#include <string>
#include <vector>

namespace rcp {

// The entries of the host's new-project dialog.
class CORVID_API IWizardRegistry : public virtual sof::framework::IObject {
public:
    // Every descriptor, in the order they were added.
    virtual std::vector<tessel::share_ptr<extensionpoint::IWizardDescriptor>> getWizards() const = 0;
    // The descriptor of that id, null when none.
    virtual tessel::share_ptr<extensionpoint::IWizardDescriptor> findWizard(const std::wstring& id) const = 0;
};

// The host's registry. The wizard entries of "corvid.ui.newWizards" join it when their
// plug-in is loaded; plug-ins add and remove their own descriptors (user templates).
// Safe to use from several threads.
class CORVID_API WizardRegistry : public IWizardRegistry {
public:
    WizardRegistry();
    ~WizardRegistry() override;

    std::vector<tessel::share_ptr<extensionpoint::IWizardDescriptor>> getWizards() const override;
    tessel::share_ptr<extensionpoint::IWizardDescriptor> findWizard(const std::wstring& id) const override;

    // Adds at the end; a descriptor with the id of one already registered replaces it
    // in its place. A null descriptor is ignored.
    void AddWizardDescriptor(const tessel::share_ptr<extensionpoint::IWizardDescriptor>& descriptor);
    // Removes exactly that descriptor; false when it is not registered.
    bool RemoveWizardDescriptor(const tessel::share_ptr<extensionpoint::IWizardDescriptor>& descriptor);

private:
    mutable std::mutex m_mutex;
    std::vector<tessel::share_ptr<extensionpoint::IWizardDescriptor>> m_descriptors;
};

} // namespace rcp
