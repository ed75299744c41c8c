#pragma once

// The common part: project information, calculation settings, loan interest table,
// parameters and parameter resources. Platform-private.

#include "CostRows.h"

#include "vemo/model/CommonPart.h"

namespace vemo {

class CCalcComponent final : public CNode, public VemoProjectLib::ICalcComponent {
public:
    using CNode::CNode;
    VEMO_ANSWERS(VemoProjectLib::ICalcComponent)
    VEMO_COMPONENT_METHODS
    std::wstring GetName() const override { return WAttr(names::Name()); }
    std::wstring GetValue(const std::wstring& key) const override;
    void SetValue(const std::wstring& key, const std::wstring& value) override;
    std::vector<std::wstring> GetKeys() const override;
    bool IsIdentityAttr(Name name) const override { return name == names::Name(); }
};

class CLoanInterestTable final : public CNode, public VemoProjectLib::ILoanInterestTable {
public:
    using CNode::CNode;
    VEMO_ANSWERS(VemoProjectLib::ILoanInterestTable)
    VemoProjectLib::ICostTable* GetFormulaData() override;
    bool IsSlot(Name name) const override { return name == names::FormulaData(); }
};

class CProjectInfo final : public CNode, public VemoProjectLib::IBillProjectInfo {
public:
    using CNode::CNode;
    VEMO_ANSWERS(VemoProjectLib::IBillProjectInfo)
    VEMO_COMPONENT_METHODS
    int GetProjectType() const override;
    void SetProjectType(int type) override;
    int GetBillProjectStyle() const override;
    void SetBillProjectStyle(int style) override;
    int GetVoltageLevel() const override;
    int GetProfession() const override;
    void SetProfession(int profession) override;
    int GetProjectQuality() const override;
    int GetReformQuality() const override;
    std::wstring GetInfo(const std::wstring& key, const std::wstring& defaultValue) const override;
    bool SetInfo(const std::wstring& key, const std::wstring& value, const std::wstring& group) override;
    bool HasInfo(const std::wstring& key) const override;
    bool RemoveInfo(const std::wstring& key) override;
    std::vector<std::wstring> GetInfoKeys() const override;
    std::wstring GetInfoGroup(const std::wstring& key) const override;
    std::vector<VemoProjectLib::ICalcComponent*> GetCalcComponents() override;
    VemoProjectLib::ILoanInterestTable* GetLoanInterestTable() override;
    bool IsSlot(Name name) const override { return name == names::CalcSettings() || name == names::LoanInterestTable(); }

    // Stored value without the password treatment (for copying verifiers as they are).
    void PutRaw(const std::string& key, const std::string& value);
    CNode* FindItem(const std::string& key) const;
};

class CParameter final : public CNode, public VemoProjectLib::IParameter {
public:
    using CNode::CNode;
    VEMO_ANSWERS(VemoProjectLib::IParameter)
    std::wstring GetCode() const override { return WAttr(names::Code()); }
    std::wstring GetName() const override { return WAttr(names::Name()); }
    void SetName(const std::wstring& name) override { SetWAttr(names::Name(), name); }
    std::wstring GetValue() const override { return WAttr(names::Value()); }
    void SetValue(const std::wstring& value) override { SetWAttr(names::Value(), value); }
    std::wstring GetUnit() const override { return WAttr(names::Unit()); }
    void SetUnit(const std::wstring& unit) override { SetWAttr(names::Unit(), unit); }
};

class CParameterTable final : public CNode, public VemoProjectLib::IParameterTable {
public:
    using CNode::CNode;
    VEMO_ANSWERS(VemoProjectLib::IParameterTable)
    VEMO_COMPONENT_METHODS
    int GetCount() const override { return CountNamed(*this, names::Parameter()); }
    VemoProjectLib::IParameter* GetAt(int index) const override;
    VemoProjectLib::IParameter* Find(const std::wstring& code) const override;
    VemoProjectLib::IParameter* Add(const std::wstring& code) override;
};

class CParameterResources final : public CNode, public VemoProjectLib::IParameterResources {
public:
    using CNode::CNode;
    VEMO_ANSWERS(VemoProjectLib::IParameterResources)
    VEMO_COMPONENT_METHODS
    int GetCount() const override { return CountNamed(*this, names::Resource()); }
    VemoProjectLib::IResourceNode* GetAt(int index) const override;
    VemoProjectLib::IResourceNode* Add() override;
};

class CCommonPart final : public CNode, public VemoProjectLib::IBillCommonPart {
public:
    using CNode::CNode;
    VEMO_ANSWERS(VemoProjectLib::IBillCommonPart)
    VEMO_COMPONENT_METHODS
    VemoProjectLib::IBillProjectInfo* GetProjectInfo() override;
    VemoProjectLib::IParameterTable* GetParameterTable() override;
    std::wstring GetPluginName() const override;
    std::wstring GetTypedValue(const std::wstring& key, int kind) const override;
    bool IsSlot(Name name) const override { return name == names::ProjectInfo() || name == names::ParameterTable(); }
};

// Names of the five calculation-setting components, in order.
const std::vector<std::wstring>& CalcComponentNames();

} // namespace vemo
