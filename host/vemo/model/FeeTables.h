#pragma once

#include "vemo/model/CostTable.h"

#include <string>

namespace VemoProjectLib {

// A fee table (取费表) of one profession and fee type; its rows are cost-table rows.
class VEMO_API IReckonTable {
public:
    // 1 建筑, 2 安装, 3 线路, 4 余物清理, 5 检修, 6 计日工, 7 余物清理建筑, 8 余物清理安装.
    virtual int GetProfessionNumber() const = 0;
    virtual void SetProfessionNumber(int number) = 0;
    virtual std::wstring GetFeeType() const = 0;
    virtual void SetFeeType(const std::wstring& feeType) = 0;
    virtual std::wstring GetTableName() const = 0;
    virtual void SetTableName(const std::wstring& name) = 0;
    virtual ICostTableRecord* GetRootRecord() = 0;

protected:
    virtual ~IReckonTable() = default;
};

// The project's collection of fee tables.
class VEMO_API IReckonTableCollection : public IXmdxComponent {
public:
    virtual int GetChildCount() const = 0;
    // A node that is an IReckonTable (and the table's root row); null out of range.
    virtual IBillNode* GetChild(int index) const = 0;
    virtual IReckonTable* AddTable() = 0;
    virtual bool RemoveTable(int index) = 0;
    // Name of a fee analysis type (see BILLAPI_GetAnaysisItemType); "" when it has none.
    virtual std::wstring GetAnalysisTypeName(int analysisType) const = 0;
    virtual void SetAnalysisTypeName(int analysisType, const std::wstring& name) = 0;
    // mode 1: every row with child rows gets the sum of its children's amounts, bottom
    // up; mode 0: nothing. options 1: amounts are rounded to 2 decimals afterwards.
    virtual void RefreshFeeTables(int mode, int options) = 0;
};

class VEMO_API IFeeTableContainer : public IXmdxComponent {
public:
    // Never null.
    virtual IReckonTableCollection* GetFeeTables() = 0;
};

// A named set of fee tables that can be applied to the project.
class VEMO_API IFeeSet : public IXmdxComponent {
public:
    virtual std::wstring GetName() const = 0;
    virtual int GetTableCount() const = 0;
    // The set's own fee tables (the same kind of collection as the project's).
    virtual IReckonTableCollection* GetTables() = 0;
};

class VEMO_API IFeeSetLibrary : public IXmdxComponent {
public:
    virtual int GetFeeSetCount() const = 0;
    virtual IFeeSet* GetFeeSet(int index) const = 0;
    // Exact name; null when there is none.
    virtual IFeeSet* FindFeeSet(const std::wstring& name) const = 0;
    // The set of that name, created empty when missing.
    virtual IFeeSet* AddFeeSet(const std::wstring& name) = 0;
    // Replaces the project's fee tables by copies of the set's tables and records the
    // set as the current one. False for null or a set of another library.
    virtual bool ApplyFeeSet(IFeeSet* feeSet) = 0;
    // "" before any set was applied.
    virtual std::wstring GetCurrentFeeSetName() const = 0;
};

} // namespace VemoProjectLib
