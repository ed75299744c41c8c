#pragma once

#include "vemo/model/IBillNode.h"
#include "vemo/model/IXmdxComponent.h"

#include <string>

namespace VemoProjectLib {

class IResourceCollection;

// A resource entry of a collection (labour, material, machine, equipment).
class VEMO_API IResourceNode : public IBillNode {
public:
    virtual std::wstring GetUnit() const = 0;
    virtual void SetUnit(const std::wstring& unit) = 0;
    virtual double GetQuantity() const = 0;
    virtual void SetQuantity(double quantity) = 0;
    virtual double GetPrice() const = 0;
    virtual void SetPrice(double price) = 0;
};

// Recovered (waste) material of a demolition item, credited against the cost.
class VEMO_API IWastMatNode : public IResourceNode {
public:
    // Back to the state of a new entry: quantity 0, price = the default price.
    virtual void Reset() = 0;
    virtual double GetDefaultPrice() const = 0;
    virtual void SetDefaultPrice(double price) = 0;
};

// Recovered resource (labour, machine) entry of a demolition item.
class VEMO_API IWastRcjNode : public IResourceNode {
public:
    // Back to the state of a new entry: quantity 0, price = the default price.
    virtual void Reset() = 0;
    virtual double GetDefaultPrice() const = 0;
    virtual void SetDefaultPrice(double price) = 0;
};

// Resource entries of a layer node or a bill item.
class VEMO_API IResourceCollection {
public:
    virtual int GetCount() const = 0;
    // An IResourceNode, IWastMatNode or IWastRcjNode; null out of range.
    virtual IBillNode* GetAt(int index) const = 0;
    // Kind 0 resource, 1 waste material, 2 waste resource; appended; null for another kind.
    virtual IResourceNode* AddEntry(int kind) = 0;
    virtual void RemoveAll() = 0;

protected:
    virtual ~IResourceCollection() = default;
};

// A quota (content) record below a bill item.
class VEMO_API IBillContRecord : public IBillNode {
public:
    virtual std::wstring GetUnit() const = 0;
    virtual void SetUnit(const std::wstring& unit) = 0;
    virtual double GetQuantity() const = 0;
    virtual void SetQuantity(double quantity) = 0;
};

// A sub-entry of a bill item, with free named properties ("isAutoStat", ...).
class VEMO_API ISubEntry : public IBillNode {
public:
    // "" for a property never set.
    virtual std::wstring GetProperty(const std::wstring& name) const = 0;
    virtual void SetProperty(const std::wstring& name, const std::wstring& value) = 0;
    virtual double GetQuantity() const = 0;
    virtual void SetQuantity(double quantity) = 0;
};

// What a bill item's price is made of, per unit of its quantity: the composite unit
// price (综合单价) and its parts at the quota's price level (定额基价). The owner-supplied
// parts are the value of the materials and of the equipment the owner supplies for the
// item; they are part of the unit price only when the project counts them in
// (甲供材料计入综合单价 = 是).
enum class BillPrice {
    Unit,           // 综合单价
    Labour,         // 人工费
    Material,       // 材料费 (the contractor's own materials)
    Machinery,      // 机械费
    OwnerSupplied,  // 甲供材料费 (materials the owner supplies)
    OwnerEquipment, // 甲供设备费 (equipment the owner supplies)
};

// A bill item (清单项) of a layer node.
class VEMO_API IBillItem : public IBillNode, public IBillColorSign {
public:
    virtual std::wstring GetUnit() const = 0;
    virtual void SetUnit(const std::wstring& unit) = 0;
    virtual double GetQuantity() const = 0;
    virtual void SetQuantity(double quantity) = 0;
    // The quantity as the file holds it, "" when it was never set: a calculation reads
    // it exactly and can tell a number from text that is none ("NaN", "1,5").
    virtual std::wstring GetQuantityText() const = 0;
    // The fee analysis type name the item is priced with; "" when it has none.
    virtual std::wstring GetTypeText() const = 0;
    virtual void SetTypeText(const std::wstring& text) = 0;
    // Id of the standard item this one was taken from; null or "" clears it.
    virtual std::wstring GetReference() const = 0;
    virtual void SetReference(const wchar_t* referenceId) = 0;
    // A price of the item, 0 when it was never set. The item is priced once its unit
    // price is set (also to 0); ClearPrices makes it unpriced again.
    virtual double GetPrice(BillPrice part) const = 0;
    virtual void SetPrice(BillPrice part, double value) = 0;
    // A price as the file holds it, "" when it was never set.
    virtual std::wstring GetPriceText(BillPrice part) const = 0;
    virtual bool IsPriced() const = 0;
    virtual void ClearPrices() = 0;

    // Content records are the item's children of type "ContRecord".
    virtual IBillContRecord* AddContRecord() = 0;
    virtual int GetSubEntryCount() const = 0;
    virtual ISubEntry* GetSubEntry(int index) const = 0;
    virtual ISubEntry* AddSubEntry() = 0;
    // Never null.
    virtual IResourceCollection* GetResources() = 0;
};

// A node of an item-division layer (项目划分): a division with sub-divisions and bill items.
class VEMO_API IItemLayerNode : public IBillNode, public IBillColorSign {
public:
    // Serial number text as printed ("一", "1.2").
    virtual std::wstring GetSerialNumber() const = 0;
    virtual void SetSerialNumber(const std::wstring& number) = 0;
    virtual std::wstring GetUnit() const = 0;
    virtual void SetUnit(const std::wstring& unit) = 0;
    virtual double GetValue() const = 0;
    virtual void SetValue(double value) = 0;
    virtual int GetFlag() const = 0;
    virtual void SetFlag(int flag) = 0;
    // Numeric fields 1 to 16: 1 quantity, 2 fee coefficient, 3 labour coefficient,
    // 4 machine coefficient, others free. A new node has 0 in field 1 and 1 in the
    // others; a field out of range reads 0 and is not written.
    virtual double GetNumField(int field) const = 0;
    virtual void SetNumField(int field, double value) = 0;
    // Priced as recovered material (demolition with recovery): see BILLAPI_GetAnaysisItemType.
    virtual bool IsRecycle() const = 0;
    virtual void SetRecycle(bool on) = 0;
    // The fee analysis type name; HasTypeText tells an empty text from none.
    virtual bool HasTypeText() const = 0;
    virtual std::wstring GetTypeText() const = 0;
    virtual void SetTypeText(const std::wstring& text) = 0;

    virtual int GetSubNodeCount() const = 0;
    virtual IItemLayerNode* GetSubNode(int index) const = 0;
    // Inserts among the sub-nodes (index clamped to 0..count); answers the new node.
    virtual IItemLayerNode* InsertSubNode(int index) = 0;
    virtual int GetBillItemCount() const = 0;
    virtual IBillItem* GetBillItem(int index) const = 0;
    virtual IBillItem* InsertBillItem(int index) = 0;
    // Never null.
    virtual IResourceCollection* GetResources() = 0;
};

// One item-division layer of a kind flag (see LayerKind in Enums.h).
class VEMO_API IItemLayerManager : public IXmdxComponent, public IEnumerable {
public:
    virtual unsigned GetKind() const = 0;
    virtual std::wstring GetName() const = 0;
    virtual int GetItemCount() const = 0;
    virtual IItemLayerNode* GetItem(int index) const = 0;
    // Inserts a top-level node (index clamped to 0..count); answers it.
    virtual IItemLayerNode* InsertItem(int index) = 0;
    virtual bool RemoveItem(int index) = 0;
};

} // namespace VemoProjectLib
