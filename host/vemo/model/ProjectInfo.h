#pragma once

#include "vemo/model/CostTable.h"
#include "vemo/model/IXmdxComponent.h"

#include <string>
#include <vector>

namespace VemoProjectLib {

// One of the five calculation-setting components: named settings, texts by key.
class VEMO_API ICalcComponent : public IXmdxComponent {
public:
    virtual std::wstring GetName() const = 0;
    // "" for a key never set.
    virtual std::wstring GetValue(const std::wstring& key) const = 0;
    virtual void SetValue(const std::wstring& key, const std::wstring& value) = 0;
    virtual std::vector<std::wstring> GetKeys() const = 0;
};

// The construction-loan interest table (建设期贷款利息): its formula data are rows.
class VEMO_API ILoanInterestTable {
public:
    // Never null.
    virtual ICostTable* GetFormulaData() = 0;

protected:
    virtual ~ILoanInterestTable() = default;
};

// The project information set: texts by key, and the typed attributes derived from
// them. The typed getters read their key's text ("工程类型", "项目类型", "专业类型",
// "电压等级", "工程性质", "工程改造性质") through the converters of Enums.h; a text that
// is a decimal number gives that number; an empty or unknown text gives -1. The typed
// setters write the converter's text (or the decimal number when it has none).
class VEMO_API IBillProjectInfo : public IXmdxComponent {
public:
    virtual int GetProjectType() const = 0;
    virtual void SetProjectType(int type) = 0;
    virtual int GetBillProjectStyle() const = 0;
    virtual void SetBillProjectStyle(int style) = 0;
    virtual int GetVoltageLevel() const = 0;
    // 0 线路, 1 变电, 2 发电, 3 核电.
    virtual int GetProfession() const = 0;
    virtual void SetProfession(int profession) = 0;
    virtual int GetProjectQuality() const = 0;
    virtual int GetReformQuality() const = 0;

    // The value, or defaultValue when the key was never set (an empty value is a value).
    virtual std::wstring GetInfo(const std::wstring& key, const std::wstring& defaultValue) const = 0;
    // Creates or replaces; group names the item's display group ("" keeps the current
    // one). The password items (117, 118) store a verifier: an empty value removes the
    // password, a whole verifier within the model's cost caps is kept as given (copying
    // between projects), any other text is hashed first. A password a person typed goes
    // through BILLAPI_MakePasswordVerifier, which always hashes.
    // False for an empty key.
    virtual bool SetInfo(const std::wstring& key, const std::wstring& value, const std::wstring& group) = 0;
    virtual bool HasInfo(const std::wstring& key) const = 0;
    virtual bool RemoveInfo(const std::wstring& key) = 0;
    // Keys in the order they were first set.
    virtual std::vector<std::wstring> GetInfoKeys() const = 0;
    virtual std::wstring GetInfoGroup(const std::wstring& key) const = 0;

    // The five calculation-setting components, in a fixed order: 计价设置, 精度设置,
    // 调差设置, 费用设置, 报表设置. Never null.
    virtual std::vector<ICalcComponent*> GetCalcComponents() = 0;
    // Null when the project has none.
    virtual ILoanInterestTable* GetLoanInterestTable() = 0;
};

} // namespace VemoProjectLib
