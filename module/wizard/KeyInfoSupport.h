#pragma once

// Helpers shared by the key information pages and the finish page: filling and
// selecting drop-down lists, the location list, the text of the incomplete-information
// warning and remembering the user's choices per profession.

#include "rcp/widgets/Combo.h"
#include "rcp/wizard/DialogSettings.h"
#include "tessel/share_ptr.h"

#include <string>
#include <vector>

namespace keyinfo {

inline const wchar_t* const KeyInfoPageName = L"新建工程——设置工程基本信息";
inline const wchar_t* const IncompleteMessage = L"新建工程的必要信息不完整，请补充完整！";
// The altitude band of a plain, which a project without an altitude is priced at.
inline const wchar_t* const PlainAltitude = L"≤2000m";

bool IsImportStage(const std::wstring& stage);

// Replaces the combo's items.
void Fill(rcp::widgets::Combo* combo, const std::vector<std::wstring>& items);
// Shows the value when an item equals it exactly, otherwise the empty text.
void Select(rcp::widgets::Combo* combo, const std::wstring& value);
// Select for a drop-down list; an editable list shows any value.
void Show(rcp::widgets::Combo* combo, const std::wstring& value);
// Opens the list as wide as its longest item (the first of equally long ones) plus 26 pixels.
void FitDropDown(rcp::widgets::Combo* combo);
// Refills the location combo from the template configuration service's comma-separated
// answer for "工程所在地"; the region type joins the conditions when not null.
void FillLocations(rcp::widgets::Combo* combo, const std::wstring& pluginName, const std::wstring* regionType);
// The locations of plateau regions (the product's list, "高原地区" of the adjustment
// configuration, through the template configuration service); empty without one.
std::vector<std::wstring> PlateauLocations(const std::wstring& pluginName);
bool IsPlateau(const std::wstring& location, const std::wstring& pluginName);
// What the finish page says of a priced project on a plateau without an altitude: it is
// priced at ≤2000m, and how to choose otherwise (the high-altitude entry for a line, the
// altitude list of the key information page for the others). "" when there is nothing
// to say.
std::wstring PlateauWarning(const rcp::wizard::DialogSettings& settings);
// The sentence of that warning for the location and the profession.
std::wstring PlateauSentence(const std::wstring& location, const std::wstring& profession);

// Remembers the user's choices for the profession in the user configuration; the first
// key information page adds "工程改造性质" to the remembered attributes. The keys of
// notShown (attributes the key information page has no row for) are left as remembered.
void RememberChoices(const rcp::wizard::DialogSettings& settings, const std::wstring& profession,
                     bool withReformNature, const std::vector<std::wstring>& notShown = {});
// Writes to the settings the remembered value of the profession followed by each key.
void RestoreRemembered(rcp::wizard::DialogSettings& settings, const std::vector<std::wstring>& importableKeys);

} // namespace keyinfo
