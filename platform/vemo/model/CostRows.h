#pragma once

// Cost-table rows, cost tables and fee tables. Platform-private.

#include "BillNodeBase.h"

#include "vemo/model/CostTable.h"
#include "vemo/model/FeeTables.h"

namespace vemo {

class CRowBase : public TBillNode<VemoProjectLib::ICostTableRecord> {
public:
    using TBillNode::TBillNode;
    int GetRecordType() const override { return IntAttr(names::Type(), 0); }
    void SetRecordType(int type) override { SetIntAttr(names::Type(), type); }
    int GetRecordKind() const override { return IntAttr(names::Kind(), 0); }
    void SetRecordKind(int kind) override { SetIntAttr(names::Kind(), kind); }
    std::wstring GetSerialNumber() const override { return WAttr(names::Serial()); }
    void SetSerialNumber(const std::wstring& number) override { SetWAttr(names::Serial(), number); }
    double GetNumber() const override { return NumAttr(names::Number(), 0.0); }
    void SetNumber(double number) override { SetNumAttr(names::Number(), number); }
    std::wstring GetFormula() const override { return WAttr(names::Formula()); }
    void SetFormula(const std::wstring& formula) override { SetWAttr(names::Formula(), formula); }
    std::wstring GetSecondValue() const override { return WAttr(names::Second()); }
    void SetSecondValue(const std::wstring& value) override { SetWAttr(names::Second(), value); }
    std::wstring GetThirdValue() const override { return WAttr(names::Third()); }
    void SetThirdValue(const std::wstring& value) override { SetWAttr(names::Third(), value); }
    std::wstring GetValue() const override { return WAttr(names::Value()); }
    void SetValue(const std::wstring& value) override { SetWAttr(names::Value(), value); }
    double GetAmount() const override { return NumAttr(names::Amount(), 0.0); }
    void SetAmount(double amount) override { SetNumAttr(names::Amount(), amount); }
    std::wstring GetAmountText() const override { return WAttr(names::Amount()); }
    void SetAmountText(const std::wstring& amount) override { SetWAttr(names::Amount(), amount); }
    int GetFlag() const override { return IntAttr(names::Flag(), 0); }
    void SetFlag(int flag) override { SetIntAttr(names::Flag(), flag); }
    bool IsTotalStop() const override { return BoolAttr(names::TotalStop()); }
    void SetTotalStop(bool on) override { SetBoolAttr(names::TotalStop(), on); }
    VemoProjectLib::ICostTableRecord* GetParent() const override;
    VemoProjectLib::ICostTableRecord* GetChild(int index) const override;
    VemoProjectLib::ICostTableRecord* InsertChild(int index) override;
    bool RemoveChild(int index) override;
};

class CRow final : public CRowBase {
public:
    using CRowBase::CRowBase;
};

// A table is its own root row: record type -1, never a parent row.
class CCostTable final : public CRowBase, public VemoProjectLib::ICostTable {
public:
    using CRowBase::CRowBase;
    VEMO_COMPONENT_METHODS
    VEMO_ANSWERS_MORE(CRowBase, VemoProjectLib::ICostTable)
    unsigned GetKind() const override { return KindAttr(*this); }
    std::wstring GetName() const override { return WAttr(names::Name()); }
    VemoProjectLib::ICostTableRecord* GetRootRecord() override { return this; }
    int GetRecordType() const override { return -1; }
    void SetRecordType(int) override {}
    int GetRecordKind() const override { return 0; }
    void SetRecordKind(int) override {}
    VemoProjectLib::ICostTableRecord* GetParent() const override { return nullptr; }
    bool IsIdentityAttr(Name name) const override { return name == names::Kind(); }
};

class CReckonTable final : public CRowBase, public VemoProjectLib::IReckonTable {
public:
    using CRowBase::CRowBase;
    VEMO_ANSWERS_MORE(CRowBase, VemoProjectLib::IReckonTable)
    int GetProfessionNumber() const override { return IntAttr(names::ProfessionNumber(), 0); }
    void SetProfessionNumber(int number) override { SetIntAttr(names::ProfessionNumber(), number); }
    std::wstring GetFeeType() const override { return WAttr(names::FeeType()); }
    void SetFeeType(const std::wstring& feeType) override { SetWAttr(names::FeeType(), feeType); }
    std::wstring GetTableName() const override { return WAttr(names::Name()); }
    void SetTableName(const std::wstring& name) override { SetWAttr(names::Name(), name); }
    VemoProjectLib::ICostTableRecord* GetRootRecord() override { return this; }
    int GetRecordType() const override { return -1; }
    void SetRecordType(int) override {}
    VemoProjectLib::ICostTableRecord* GetParent() const override { return nullptr; }
};

class CReckonTables final : public CNode, public VemoProjectLib::IReckonTableCollection {
public:
    using CNode::CNode;
    VEMO_ANSWERS(VemoProjectLib::IReckonTableCollection)
    VEMO_COMPONENT_METHODS
    int GetChildCount() const override { return static_cast<int>(ChildCount()); }
    VemoProjectLib::IBillNode* GetChild(int index) const override;
    VemoProjectLib::IReckonTable* AddTable() override;
    bool RemoveTable(int index) override;
    std::wstring GetAnalysisTypeName(int analysisType) const override;
    void SetAnalysisTypeName(int analysisType, const std::wstring& name) override;
    void RefreshFeeTables(int mode, int options) override;
};

class CFeeTables final : public CNode, public VemoProjectLib::IFeeTableContainer {
public:
    using CNode::CNode;
    VEMO_ANSWERS(VemoProjectLib::IFeeTableContainer)
    VEMO_COMPONENT_METHODS
    VemoProjectLib::IReckonTableCollection* GetFeeTables() override;
    bool IsSlot(Name name) const override { return name == names::ReckonTables() || name == names::AnalysisTypes(); }
};

class CFeeSet final : public CNode, public VemoProjectLib::IFeeSet {
public:
    using CNode::CNode;
    VEMO_ANSWERS(VemoProjectLib::IFeeSet)
    VEMO_COMPONENT_METHODS
    std::wstring GetName() const override { return WAttr(names::Name()); }
    int GetTableCount() const override;
    VemoProjectLib::IReckonTableCollection* GetTables() override;
    bool IsSlot(Name name) const override { return name == names::ReckonTables(); }
    bool IsIdentityAttr(Name name) const override { return name == names::Name(); }
};

class CFeeSetLibrary final : public CNode, public VemoProjectLib::IFeeSetLibrary {
public:
    using CNode::CNode;
    VEMO_ANSWERS(VemoProjectLib::IFeeSetLibrary)
    VEMO_COMPONENT_METHODS
    int GetFeeSetCount() const override { return CountNamed(*this, names::FeeSet()); }
    VemoProjectLib::IFeeSet* GetFeeSet(int index) const override;
    VemoProjectLib::IFeeSet* FindFeeSet(const std::wstring& name) const override;
    VemoProjectLib::IFeeSet* AddFeeSet(const std::wstring& name) override;
    bool ApplyFeeSet(VemoProjectLib::IFeeSet* feeSet) override;
    std::wstring GetCurrentFeeSetName() const override { return WAttr(names::Current()); }
};

} // namespace vemo
