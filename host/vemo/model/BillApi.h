#pragma once

// Free functions of the project model library.

#include "vemo/model/BillProject.h"
#include "vemo/model/XmdxDataStream.h"

#include <string>
#include <vector>

namespace VemoProjectLib {

// A new empty project (every standard layer and table present, no file); release it
// with Release. Null only when memory runs out.
VEMO_API IBillProject* BILLAPI_NewBillProject();

// mode 0 or 1; null for another mode.
VEMO_API IXmdxDataStream* BILLAPI_NewXmdxDataStream(int mode);

// Stores a resource adjustment coefficient under the key of an information item
// (ProjectInfoEnumToText), as text. False for a null project or an item without key.
VEMO_API bool BILLAPI_SetResTcXs(int item, IBillProject* project, double coefficient);

// The fee analysis type of a layer node: 8192 (recovery) when recycle is set,
// otherwise by the layer kind: 建筑 and 措施二建筑 1, 安装 and 措施二安装 2, 线路 and
// 措施二线路 4, 拆除 and 措施二拆除 8, 余物清理建筑 16, 余物清理安装 32, 余物清理 64,
// 其他计日工 256, 组合件 512; 0 for any other kind.
VEMO_API int BILLAPI_GetAnaysisItemType(bool recycle, unsigned layerKind);

// The bill item types: every item-division layer kind flag, ascending.
VEMO_API std::vector<unsigned> GetbpBillItemTypeEnumDefines();

// The longest password, in UTF-16 code units as the host counts text (a character
// beyond U+FFFF counts two): the most a password may have where it is set, and the
// most the password dialog's field takes, so that every password set can be typed.
inline constexpr int MaxPasswordLength = 256;
// The password's length in UTF-16 code units.
VEMO_API int BILLAPI_PasswordLength(const std::wstring& password);

// True when typed is the password the verifier (an item 117 or 118 value) was made
// from. Constant time; a verifier that asks for more than the library's cost caps, or
// that is not a verifier, is refused, and so is a typed text longer than
// MaxPasswordLength.
VEMO_API bool BILLAPI_VerifyPassword(const std::wstring& verifier, const std::wstring& typed);
// A new salted verifier of the password ("" for an empty password and for one longer
// than MaxPasswordLength). Always hashes, also a text that looks like a verifier.
VEMO_API std::wstring BILLAPI_MakePasswordVerifier(const std::wstring& password);

} // namespace VemoProjectLib
