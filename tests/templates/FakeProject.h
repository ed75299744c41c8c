#pragma once

// A project whose parameter table and 建筑 layer record what is done to them, for the
// order of emptying and reading that the real model cannot show (its reading replaces
// the content either way). Everything else is absent.

#include "vemo/model/BillProject.h"

#include <string>
#include <vector>

namespace templatetest {

// Holds one text (the "Name" attribute); refuses to read a whole project document, as
// the data stream does for a file of another component.
template <class Base>
class TRecordingComponent : public Base {
public:
    std::wstring name;
    std::vector<std::wstring> calls;

    bool ReadFromElement(const tessel::access::CXmlElement& element) override
    {
        calls.push_back(L"Read " + element.GetElementName());
        if (element.GetElementName() == L"BillProject")
            return false;
        name = element.GetAttribute(L"Name");
        return true;
    }
    bool WriteToElement(tessel::access::CXmlElement& element) const override
    {
        element.SetAttribute(L"Name", name);
        return true;
    }
    void Clear() override
    {
        calls.push_back(L"Clear");
        name.clear();
    }
};

class CFakeParameterTable : public TRecordingComponent<VemoProjectLib::IParameterTable> {
public:
    int GetCount() const override { return 0; }
    VemoProjectLib::IParameter* GetAt(int) const override { return nullptr; }
    VemoProjectLib::IParameter* Find(const std::wstring&) const override { return nullptr; }
    VemoProjectLib::IParameter* Add(const std::wstring&) override { return nullptr; }
};

class CFakeLayer : public TRecordingComponent<VemoProjectLib::IItemLayerManager> {
public:
    void Enumerate(std::vector<VemoProjectLib::IBillNode*>&) const override {}
    unsigned GetKind() const override { return 0x40; }
    std::wstring GetName() const override { return name; }
    int GetItemCount() const override { return 0; }
    VemoProjectLib::IItemLayerNode* GetItem(int) const override { return nullptr; }
    VemoProjectLib::IItemLayerNode* InsertItem(int) override { return nullptr; }
    bool RemoveItem(int) override { return false; }
};

class CFakeTables : public VemoProjectLib::ITableContainer {
public:
    CFakeLayer building;
    VemoProjectLib::IItemLayerManager* GetItemLayer(unsigned kind) override { return kind == 0x40 ? &building : nullptr; }
    VemoProjectLib::ICostTable* GetCostTable(unsigned) override { return nullptr; }
    VemoProjectLib::ICostTable* GetSurveyFeeTable() override { return nullptr; }
    VemoProjectLib::ICostTable* GetDesignFeeTable() override { return nullptr; }
    VemoProjectLib::ICostTable* GetSupervisionFeeTable() override { return nullptr; }
    std::vector<unsigned> GetItemLayerKinds() const override { return {0x40}; }
    std::vector<unsigned> GetCostTableKinds() const override { return {}; }
    VemoProjectLib::IItemLayerManager* AddItemLayer(unsigned) override { return nullptr; }
    VemoProjectLib::ICostTable* AddCostTable(unsigned) override { return nullptr; }
};

class CFakeCommonPart : public VemoProjectLib::IBillCommonPart {
public:
    CFakeParameterTable parameters;
    bool ReadFromElement(const tessel::access::CXmlElement&) override { return false; }
    bool WriteToElement(tessel::access::CXmlElement&) const override { return false; }
    void Clear() override {}
    VemoProjectLib::IBillProjectInfo* GetProjectInfo() override { return nullptr; }
    VemoProjectLib::IParameterTable* GetParameterTable() override { return &parameters; }
    std::wstring GetPluginName() const override { return L""; }
    std::wstring GetTypedValue(const std::wstring&, int) const override { return L""; }
};

class CFakeProject : public VemoProjectLib::IBillProject {
public:
    CFakeCommonPart common;
    CFakeTables tables;
    bool LoadProject(const std::wstring&, const std::wstring&, int) override { return false; }
    bool SaveAs(const std::wstring&) override { return false; }
    void Close() override {}
    bool Open(const std::wstring&, const std::wstring&, int) override { return false; }
    bool Save() override { return false; }
    VemoProjectLib::IEditState* GetEditState() override { return nullptr; }
    int GetProjectNumber() const override { return 1; }
    VemoProjectLib::IFreeReportList* GetFreeReports() override { return nullptr; }
    VemoProjectLib::IBillCommonPart* GetCommonPart() override { return &common; }
    std::wstring GetProjectKey() const override { return L"fake"; }
    VemoProjectLib::IFeeSetLibrary* GetFeeSetLibrary() override { return nullptr; }
    std::wstring GetLastError() const override { return L""; }
    std::wstring GetFilePath() const override { return L""; }
    bool IsOpen() const override { return false; }
    void Release() override {}
    VemoProjectLib::ITableContainer* GetTableContainer() override { return &tables; }
    VemoProjectLib::IFeeTableContainer* GetFeeTableContainer() override { return nullptr; }
    VemoProjectLib::IParameterResources* GetParameterResources() override { return nullptr; }
    void FinishEdit() override {}
    VemoProjectLib::IDataEntries* GetDataEntries() override { return nullptr; }
    bool IsRestricted() const override { return false; }
};

} // namespace templatetest
