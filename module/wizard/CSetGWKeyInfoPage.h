#pragma once

// The key information page: item division, pricing method, region type, voltage level,
// location, project nature, owner-supplied material and tax method, and on template 220
// the altitude. Lists come from the wizard's settings (the chosen template's lists), the
// locations from the template configuration service. The item division decides the
// voltage and nature lists, the region type the locations; a location on a plateau
// makes the altitude a choice the user names. Template 334 for the 线路 profession
// (no altitude: the high-altitude entry has one), 220 otherwise.

#include "rcp/widgets/Combo.h"
#include "wizard/CKeyInfoPage.h"

class CSetGWKeyInfoPage : public CKeyInfoPage {
public:
    CSetGWKeyInfoPage();
    ~CSetGWKeyInfoPage() override;

    void createControl(rcp::widgets::Composite* parent) override;

    void widgetSelected(rcp::widgets::SelectionEvent& event) override;

private:
    void FillLists() override;
    void EnableAndShow() override;
    void FillVoltage(const std::wstring& division, const std::wstring& value);
    void FillNature(const std::wstring& division, const std::wstring& value);
    void FillLocationList();
    bool AltitudeRowShown() const;
    bool Collect(keyinfo::Missing& missing) override;

    tessel::share_ptr<rcp::widgets::Combo> m_division;
    tessel::share_ptr<rcp::widgets::Combo> m_pricing;
    tessel::share_ptr<rcp::widgets::Combo> m_voltage;
    tessel::share_ptr<rcp::widgets::Combo> m_region;
    tessel::share_ptr<rcp::widgets::Combo> m_location;
    tessel::share_ptr<rcp::widgets::Combo> m_ownerMaterial;
    tessel::share_ptr<rcp::widgets::Combo> m_nature;
    tessel::share_ptr<rcp::widgets::Control> m_ownerMaterialLabel;
    tessel::share_ptr<rcp::widgets::Combo> m_tax;
    tessel::share_ptr<rcp::widgets::Combo> m_altitude;
    tessel::share_ptr<rcp::widgets::Control> m_altitudeLabel;
    bool m_lineTemplate = false;
};
