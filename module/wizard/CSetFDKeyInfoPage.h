#pragma once

// The key information page of a power plant (template 224): the plant type (the item
// division, "工程类别"), the units of this phase (本期单台容量 from the plant type's
// list of unit classes, 本期台数 typed, 本期容量 their product), the cooling method of
// a coal-fired plant, the project nature, pricing method, region type, location,
// altitude, owner-supplied material and tax method. A plant type without unit classes
// (a solar plant) has no units: its capacity is typed. The region type decides the
// locations, and a location on a plateau makes the altitude a choice the user names.

#include "rcp/widgets/Combo.h"
#include "wizard/CKeyInfoPage.h"

#include <cstdint>
#include <optional>

class CSetFDKeyInfoPage : public CKeyInfoPage {
public:
    CSetFDKeyInfoPage();
    ~CSetFDKeyInfoPage() override;

    void createControl(rcp::widgets::Composite* parent) override;

    void widgetSelected(rcp::widgets::SelectionEvent& event) override;
    void widgetModified(rcp::widgets::SelectionEvent& event) override;

    // The number of units typed: 1 to 999, blanks around it and full-width digits
    // allowed; nothing for any other text.
    static std::optional<int> ParseUnitCount(const std::wstring& text);
    // A capacity in MW: a positive decimal with at most three decimals, up to 100000;
    // in thousandths of a MW, nothing for any other text.
    static std::optional<std::int64_t> ParseMegawatts(const std::wstring& text);
    // The capacity in thousandths of a MW as the shortest decimal text ("700", "206.25").
    static std::wstring MegawattsText(std::int64_t thousandths);

private:
    void FillLists() override;
    void EnableAndShow() override;
    bool Collect(keyinfo::Missing& missing) override;
    // Fills the unit, number, capacity and cooling lists for the plant type, showing
    // the values given where they still fit.
    void ApplyPlantType(const std::wstring& unitCapacity, const std::wstring& unitCount, const std::wstring& capacity,
                        const std::wstring& cooling);
    bool HasUnits() const;
    void ShowCapacity();
    void FillLocationList();
    bool AltitudeRowShown() const;

    tessel::share_ptr<rcp::widgets::Combo> m_pricing;
    tessel::share_ptr<rcp::widgets::Combo> m_plantType;
    tessel::share_ptr<rcp::widgets::Combo> m_unitCapacity;
    tessel::share_ptr<rcp::widgets::Combo> m_unitCount;
    tessel::share_ptr<rcp::widgets::Combo> m_capacity;
    tessel::share_ptr<rcp::widgets::Combo> m_cooling;
    tessel::share_ptr<rcp::widgets::Combo> m_nature;
    tessel::share_ptr<rcp::widgets::Combo> m_region;
    tessel::share_ptr<rcp::widgets::Combo> m_altitude;
    tessel::share_ptr<rcp::widgets::Combo> m_location;
    tessel::share_ptr<rcp::widgets::Combo> m_ownerMaterial;
    tessel::share_ptr<rcp::widgets::Combo> m_tax;
    tessel::share_ptr<rcp::widgets::Control> m_altitudeLabel;
    tessel::share_ptr<rcp::widgets::Control> m_ownerMaterialLabel;
};
