#pragma once

#include "rcp/wizard/DialogSettings.h"

#include <string>

// Rewrites the file-name part of path: every settings key written in square brackets
// is replaced, wherever its text occurs in the name, by the key's settings value with
// every '/' removed; the brackets stay ("[专业类型]属性.xml" with 变/电 gives
// "[变电]属性.xml"). Pairs are found left to right, each "[" with the first "]" after
// it; a "]" before the first "[" and a "[" without "]" are plain text. An empty value
// replaces only when replaceWhenEmpty is set; an empty key ("[]") is never replaced.
//
// A value is outside input (it can come from an imported file). One that still holds
// '\', ':' or a control character after the '/' removal is refused: the answer is
// false, path is unchanged and refusedKey (when given) names the key. True otherwise.
[[nodiscard]] bool SubstitutePlaceholders(std::wstring& path, const rcp::wizard::DialogSettings& settings,
                                          bool replaceWhenEmpty, std::wstring* refusedKey = nullptr);
