#pragma once

// What the two key information pages share: how they move between pages. Shown: the
// lists are filled and the rows enabled and shown; left backward: the attributes are
// written as they stand; left forward: the same, but a missing required one keeps the
// page (with the warning), and the choices are remembered for the next new project.

#include "rcp/widgets/SelectionListener.h"
#include "rcp/wizard/WizardPage.h"

#include <string>
#include <vector>

class CKeyInfoPage : public rcp::wizard::WizardPage, public rcp::widgets::SelectionListener {
public:
    rcp::Interface::IWizardPage* getPreviousPage() override;
    void pageChanged(rcp::Interface::IWizardPage* pageLeft, rcp::Interface::IWizardPage* pageShown) override;
    bool pageChanging(rcp::Interface::IWizardPage* targetPage) override;

    // The remembered attributes this page does not show (its template has no row for
    // them, or hides it): neither this page nor the finish page after it remembers them,
    // so the other page of the same profession keeps its own remembered value.
    const std::vector<std::wstring>& KeysNotShown() const { return m_keysNotShown; }

protected:
    // rememberReformNature: whether "工程改造性质" is among the remembered choices.
    CKeyInfoPage(const std::wstring& title, tessel::share_ptr<rcp::ImageDescriptor> image, bool rememberReformNature);

    void SetKeysNotShown(std::vector<std::wstring> keys) { m_keysNotShown = std::move(keys); }

    virtual void FillLists() = 0;
    virtual void EnableAndShow() = 0;
    // Writes the attributes; false when a required one is empty.
    virtual bool Collect() = 0;

private:
    bool m_rememberReformNature;
    std::vector<std::wstring> m_keysNotShown;
};
