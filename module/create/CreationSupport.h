#pragma once

// The pieces only the creation's steps share: the creation's message box and the check
// of a coefficient's text (the recalculation is common::Recalculate). What every folder shares (the locator,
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

} // namespace creation
