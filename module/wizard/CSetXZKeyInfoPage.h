#pragma once

// The key information page with altitude and tax choices (template 219): item
// division, pricing method, voltage level, location, altitude, owner-supplied
// material and tax method; the bill standard and owner-supplied taxing rows exist
// but are not shown. No region type: the locations do not depend on one. The
// altitude is always the user's own choice (nothing picks it on the user's behalf).

#include "rcp/widgets/Combo.h"
#include "rcp/widgets/Label.h"
#include "wizard/CKeyInfoPage.h"

class CSetXZKeyInfoPage : public CKeyInfoPage {
public:
    CSetXZKeyInfoPage();
    ~CSetXZKeyInfoPage() override;

    void createControl(rcp::widgets::Composite* parent) override;

    void widgetSelected(rcp::widgets::SelectionEvent& event) override;

private:
    void FillLists() override;
    void EnableAndShow() override;
    void FillVoltage(const std::wstring& division, const std::wstring& value);
    bool RowsShown() const;
    bool Collect(keyinfo::Missing& missing) override;

    tessel::share_ptr<rcp::widgets::Combo> m_billStandard;
    tessel::share_ptr<rcp::widgets::Combo> m_division;
    tessel::share_ptr<rcp::widgets::Combo> m_voltage;
    tessel::share_ptr<rcp::widgets::Combo> m_location;
    tessel::share_ptr<rcp::widgets::Combo> m_altitude;
    tessel::share_ptr<rcp::widgets::Combo> m_ownerTaxed;
    tessel::share_ptr<rcp::widgets::Combo> m_ownerMaterial;
    tessel::share_ptr<rcp::widgets::Control> m_altitudeLabel;
    tessel::share_ptr<rcp::widgets::Control> m_ownerTaxedLabel;
    tessel::share_ptr<rcp::widgets::Control> m_ownerMaterialLabel;
    tessel::share_ptr<rcp::widgets::Combo> m_pricing;
    tessel::share_ptr<rcp::widgets::Combo> m_tax;
    tessel::share_ptr<rcp::widgets::Label> m_warning;
};
