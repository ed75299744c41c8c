#pragma once

#include "vemo/model/IBillNode.h"
#include "vemo/model/IXmdxComponent.h"

#include <string>

namespace VemoProjectLib {

// A row of a cost table, a fee table or a fee-rate table. The table itself is the root
// row: record type -1, no parent. Texts are kept as written; numbers are doubles.
class VEMO_API ICostTableRecord : public IBillNode {
public:
    // -1: a row that takes no values itself (the root, headings); 0 an ordinary row.
    virtual int GetRecordType() const = 0;
    virtual void SetRecordType(int type) = 0;
    // Grouping kind: 16 other items of the tender, 32 other items of the bid, 0 none.
    virtual int GetRecordKind() const = 0;
    virtual void SetRecordKind(int kind) = 0;
    // Serial number text as printed ("二", "1.1").
    virtual std::wstring GetSerialNumber() const = 0;
    virtual void SetSerialNumber(const std::wstring& number) = 0;
    // The row's number (quantity or base amount the formula multiplies); 0 when unset.
    virtual double GetNumber() const = 0;
    virtual void SetNumber(double number) = 0;
    // Calculation base or expression ("RGF+JXF", "100").
    virtual std::wstring GetFormula() const = 0;
    virtual void SetFormula(const std::wstring& formula) = 0;
    // Second value: the rate or second expression; third value: the fixed amount text.
    virtual std::wstring GetSecondValue() const = 0;
    virtual void SetSecondValue(const std::wstring& value) = 0;
    virtual std::wstring GetThirdValue() const = 0;
    virtual void SetThirdValue(const std::wstring& value) = 0;
    // The row's value text (a rate in percent, "100").
    virtual std::wstring GetValue() const = 0;
    virtual void SetValue(const std::wstring& value) = 0;
    virtual double GetAmount() const = 0;
    virtual void SetAmount(double amount) = 0;
    // The amount as the file holds it ("" when never set), and set as decimal text: an
    // amount computed exactly keeps every cent whatever its size, which a double does
    // not above 9 × 10^13.
    virtual std::wstring GetAmountText() const = 0;
    virtual void SetAmountText(const std::wstring& amount) = 0;
    virtual int GetFlag() const = 0;
    virtual void SetFlag(int flag) = 0;
    // A row that closes a group: the search for an enclosing total stops at it.
    virtual bool IsTotalStop() const = 0;
    virtual void SetTotalStop(bool on) = 0;

    // Null for the root row.
    virtual ICostTableRecord* GetParent() const = 0;
    // Child rows; GetChild answers null for an index out of range or a child that is no row.
    virtual ICostTableRecord* GetChild(int index) const = 0;
    // Inserts a new ordinary row (index clamped to 0..count); answers it.
    virtual ICostTableRecord* InsertChild(int index) = 0;
    virtual bool RemoveChild(int index) = 0;
};

// A cost table of a kind flag (CostKind in Enums.h), or one of the survey, design and
// supervision fee-rate tables (kind 0).
class VEMO_API ICostTable : public IXmdxComponent {
public:
    virtual unsigned GetKind() const = 0;
    virtual std::wstring GetName() const = 0;
    virtual ICostTableRecord* GetRootRecord() = 0;
};

} // namespace VemoProjectLib
