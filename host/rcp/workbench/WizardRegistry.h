#pragma once

#include "rcp/extension/WizardDescriptor.h"
#include "sof/framework/IObject.h"
#include "tessel/share_ptr.h"

#include <list>
#include <mutex>
#include <string>
#include <unordered_map>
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
// Adding, finding and removing one descriptor take constant time (an index by id), so a
// folder of thousands of user templates loads in time linear in their number. Safe to
// use from several threads.
class CORVID_API WizardRegistry : public IWizardRegistry {
public:
    WizardRegistry();
    ~WizardRegistry() override;

    std::vector<tessel::share_ptr<extensionpoint::IWizardDescriptor>> getWizards() const override;
    tessel::share_ptr<extensionpoint::IWizardDescriptor> findWizard(const std::wstring& id) const override;

    // Adds at the end; a descriptor with the id of one already registered replaces it
    // in its place. A null descriptor is ignored. The id is read once, here.
    void AddWizardDescriptor(const tessel::share_ptr<extensionpoint::IWizardDescriptor>& descriptor);
    // Removes exactly that descriptor; false when it is not registered.
    bool RemoveWizardDescriptor(const tessel::share_ptr<extensionpoint::IWizardDescriptor>& descriptor);

private:
    struct Entry {
        std::wstring id; // as it was when the descriptor was added
        tessel::share_ptr<extensionpoint::IWizardDescriptor> descriptor;
    };
    mutable std::mutex m_mutex;
    std::list<Entry> m_descriptors; // in registry order
    std::unordered_map<std::wstring, std::list<Entry>::iterator> m_byId;
};

} // namespace rcp
