#pragma once

#include "rcp/workbench/ImageDescriptor.h"
#include "rcp/wizard/IWizard.h"
#include "sof/framework/IObject.h"
#include "tessel/share_ptr.h"

#include <map>
#include <string>

namespace rcp::extensionpoint {

// One entry of the host's new-project dialog: what the dialog shows and the wizard it
// runs when the user picks the entry.
class CORVID_API IWizardDescriptor : public virtual sof::framework::IObject {
public:
    // A new wizard with its pages and the entry's settings; null when it cannot be made.
    virtual tessel::share_ptr<rcp::Interface::IWizard> createWizard() = 0;
    virtual bool canFinishEarly() const = 0;
    virtual bool hasPages() const = 0;
    virtual std::wstring getId() const = 0;
    virtual std::wstring getCategory() const = 0;
    virtual std::wstring getTitle() const = 0;
    // "" when the entry has none.
    virtual std::wstring getSubtitle() const = 0;
    // The descriptor of the icon key; never null.
    virtual tessel::share_ptr<rcp::ImageDescriptor> GetImage() const = 0;
    virtual std::wstring getIcon() const = 0;
    // Extension of the files the entry creates, without the dot.
    virtual std::wstring getExtension() const = 0;
    // The entry the dialog selects first.
    virtual bool GetDefault() const = 0;
    virtual void SetDefault(bool isDefault) = 0;
    // The entry's text properties; null when it keeps none.
    virtual std::map<std::wstring, std::wstring>* GetProperties() = 0;
};

// A descriptor that keeps everything in its property map: the getters read "wizardid",
// "category", "title", "subtitle", "icon" and "extension" ("" when absent). Subclasses
// say which wizard it makes; this one makes none.
class CORVID_API CustomWizardDescriptor : public IWizardDescriptor {
public:
    CustomWizardDescriptor();
    ~CustomWizardDescriptor() override;

    tessel::share_ptr<rcp::Interface::IWizard> createWizard() override;
    bool canFinishEarly() const override;
    bool hasPages() const override;
    std::wstring getId() const override;
    std::wstring getCategory() const override;
    std::wstring getTitle() const override;
    std::wstring getSubtitle() const override;
    tessel::share_ptr<rcp::ImageDescriptor> GetImage() const override;
    std::wstring getIcon() const override;
    std::wstring getExtension() const override;
    bool GetDefault() const override;
    void SetDefault(bool isDefault) override;
    std::map<std::wstring, std::wstring>* GetProperties() override;

    // The value under the key, "" when absent.
    std::wstring GetProperty(const std::wstring& key) const;
    void SetProperty(const std::wstring& key, const std::wstring& value);

private:
    std::map<std::wstring, std::wstring> m_properties;
    bool m_default = false;
};

} // namespace rcp::extensionpoint
