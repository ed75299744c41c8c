#pragma once

// The cost of new password verifiers (platform code and tests only). Production cost
// is libsodium's INTERACTIVE level; tests may switch to the MIN level for speed.

#include "vemo/Export.h"

namespace vemo {

enum class PasswordCost { Interactive, Minimal };

VEMO_API void SetPasswordCost(PasswordCost cost);
VEMO_API PasswordCost GetPasswordCost();

} // namespace vemo
