#pragma once

// The project's top-level parts: table container, edit state, free reports, data
// entries, and the root that keeps detached nodes alive. Platform-private.

#include "InfoNodes.h"
#include "LayerNodes.h"

#include "vemo/model/BillProject.h"


namespace vemo {

class CTables final : public CNode, public VemoProjectLib::ITableContainer {
public:
    using CNode::CNode;
    VEMO_ANSWERS(VemoProjectLib::ITableContainer)
    VemoProjectLib::IItemLayerManager* GetItemLayer(unsigned kind) override;
    VemoProjectLib::ICostTable* GetCostTable(unsigned kind) override;
    VemoProjectLib::ICostTable* GetSurveyFeeTable() override;
    VemoProjectLib::ICostTable* GetDesignFeeTable() override;
    VemoProjectLib::ICostTable* GetSupervisionFeeTable() override;
    std::vector<unsigned> GetItemLayerKinds() const override;
    std::vector<unsigned> GetCostTableKinds() const override;
    VemoProjectLib::IItemLayerManager* AddItemLayer(unsigned kind) override;
    VemoProjectLib::ICostTable* AddCostTable(unsigned kind) override;

private:
    CNode* FindKind(Name name, unsigned kind) const;
    CNode* AddKind(Name name, unsigned kind);
};

class CEditState final : public CNode, public VemoProjectLib::IEditState {
public:
    using CNode::CNode;
    VEMO_ANSWERS(VemoProjectLib::IEditState)
    int GetState() const override { return IntAttr(names::State(), 0); }
    void ResetEditState(int state) override { SetIntAttr(names::State(), state); }
};

class CFreeReport final : public CNode, public VemoProjectLib::IFreeReport {
public:
    using CNode::CNode;
    VEMO_ANSWERS(VemoProjectLib::IFreeReport)
    VEMO_COMPONENT_METHODS
    std::wstring GetName() const override { return WAttr(names::Name()); }
    int GetKind() const override { return IntAttr(names::Kind(), 0); }
    void SetKind(int kind) override { SetIntAttr(names::Kind(), kind); }
    bool IsIdentityAttr(Name name) const override { return name == names::Name(); }
};

class CFreeReports final : public CNode, public VemoProjectLib::IFreeReportList {
public:
    using CNode::CNode;
    VEMO_ANSWERS(VemoProjectLib::IFreeReportList)
    int GetCount() const override { return CountNamed(*this, names::Report()); }
    VemoProjectLib::IFreeReport* GetAt(int index) const override;
    VemoProjectLib::IFreeReport* Add(const std::wstring& name, int kind) override;
    bool RemoveAt(int index) override;
};

class CDataEntry final : public CNode, public VemoProjectLib::IDataEntry {
public:
    using CNode::CNode;
    VEMO_ANSWERS(VemoProjectLib::IDataEntry)
    VEMO_COMPONENT_METHODS
    std::wstring GetName() const override { return WAttr(names::Name()); }
    bool IsIdentityAttr(Name name) const override { return name == names::Name(); }
};

class CDataEntries final : public CNode, public VemoProjectLib::IDataEntries {
public:
    using CNode::CNode;
    VEMO_ANSWERS(VemoProjectLib::IDataEntries)
    int GetCount() const override { return CountNamed(*this, names::Entry()); }
    VemoProjectLib::IDataEntry* GetAt(int index) const override;
    VemoProjectLib::IDataEntry* Find(const std::wstring& name) const override;
    VemoProjectLib::IDataEntry* Add(const std::wstring& name) override;
    bool Remove(const std::wstring& name) override;
};

// The document element of a project. Nodes detached from the tree stay in the store
// until the project is released, so every pointer handed out stays valid.
class CProjectRoot final : public CNode {
public:
    using CNode::CNode;
    bool IsSlot(Name name) const override;
};

} // namespace vemo
