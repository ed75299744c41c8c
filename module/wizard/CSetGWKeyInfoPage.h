#pragma once

// The key information page: item division, pricing method, region type, voltage level,
// location, project nature and owner-supplied material. Lists come from the wizard's
// settings (the chosen template's lists), the locations from the template
// configuration service. The item division decides the voltage and nature lists, the
// region type the locations. Template 334 for the 线路 profession, 220 otherwise.

#include "rcp/widgets/Combo.h"
#include "rcp/widgets/SelectionListener.h"
#include "rcp/wizard/WizardPage.h"

class CSetGWKeyInfoPage : public rcp::wizard::WizardPage, public rcp::widgets::SelectionListener {
public:
    CSetGWKeyInfoPage();
    ~CSetGWKeyInfoPage() override;

    void createControl(rcp::widgets::Composite* parent) override;
    rcp::Interface::IWizardPage* getPreviousPage() override;
    void pageChanged(rcp::Interface::IWizardPage* pageLeft, rcp::Interface::IWizardPage* pageShown) override;
    bool pageChanging(rcp::Interface::IWizardPage* targetPage) override;

    void widgetSelected(rcp::widgets::SelectionEvent& event) override;
    void widgetDefaultSelected(rcp::widgets::SelectionEvent& event) override;

private:
    void FillLists();
    void EnableAndShow();
    void FillVoltage(const std::wstring& division, const std::wstring& value);
    void FillNature(const std::wstring& division, const std::wstring& value);
    void FillLocationList();
    // Writes the attributes; false when a required one is empty.
    bool Collect();

    tessel::share_ptr<rcp::widgets::Combo> m_division;
    tessel::share_ptr<rcp::widgets::Combo> m_pricing;
    tessel::share_ptr<rcp::widgets::Combo> m_voltage;
    tessel::share_ptr<rcp::widgets::Combo> m_region;
    tessel::share_ptr<rcp::widgets::Combo> m_location;
    tessel::share_ptr<rcp::widgets::Combo> m_ownerMaterial;
    tessel::share_ptr<rcp::widgets::Combo> m_nature;
    tessel::share_ptr<rcp::widgets::Control> m_ownerMaterialLabel;
};
