#pragma once

// The pieces only the creation's steps share: the creation's message box, the check of
// a coefficient's text and the recalculation. What every folder shares (the locator,
// project and working-copy guards) is in common/ModuleSupport.h.

#include "common/ModuleSupport.h"
#include "vemo/model/BillProject.h"

#include <string>

namespace creation {

// The style of the creation's messages: a warning icon and an OK button.
inline constexpr int MessageStyle = rcp::widgets::ICON_WARNING | rcp::widgets::OK;

// The warning message box of the creation ("新建工程", MessageStyle) over the active
// window; waits until it is closed.
void ShowMessage(const std::wstring& text);

// True when the text starts (after blanks) with a number, as _wtof reads it: a
// coefficient read from a text that does not would be 0.
bool StartsWithNumber(const std::wstring& text);

// Recalculates the open project through the host's calculation service
// ("ProjectCalcServiceName"), when the host has one. False when the calculation did not
// complete (the project's amounts are then as they were), which is logged under the
// label; true when it completed or the host calculates nothing. Exceptions pass to the
// caller.
[[nodiscard]] bool Recalculate(VemoProjectLib::IBillProject* project, const std::wstring& label);

// The warning of a project created whose amounts could not be computed.
inline constexpr const wchar_t* UncalculatedMessage =
    L"工程已新建，但工程中有无法计算的公式，金额未计算，仍是模板中的数值。原因已写入日志。";

} // namespace creation
