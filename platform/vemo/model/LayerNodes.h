/*
 * Declares the nodes of an item-division layer, each a typed face on attributes and children kept
 * by the generic node. A CItemLayer holds layer nodes, a layer node holds further layer nodes,
 * bill items and resources, and a bill item holds records, sub-entries and resources of its own.
 * Two templates share the unit, quantity and price code among the three kinds of resource entry.
 * CItemLayer::Enumerate flattens everything below the layer into one list. The numeric getters
 * name their own fallback, so an absent attribute reads as a number and not as an error.
 */
#pragma once

// Item-division layers and what hangs below them. Platform-private.

#include "BillNodeBase.h"

#include "vemo/model/ItemLayer.h"

namespace vemo {

template <class I>
class TResourceEntry : public TBillNode<I> {
public:
    using TBillNode<I>::TBillNode;
    std::wstring GetUnit() const override { return this->WAttr(names::Unit()); }
    void SetUnit(const std::wstring& unit) override { this->SetWAttr(names::Unit(), unit); }
    double GetQuantity() const override { return this->NumAttr(names::Quantity(), 0.0); }
    void SetQuantity(double quantity) override { this->SetNumAttr(names::Quantity(), quantity); }
    double GetPrice() const override { return this->NumAttr(names::Price(), 0.0); }
    void SetPrice(double price) override { this->SetNumAttr(names::Price(), price); }
};

class CResourceNode final : public TResourceEntry<VemoProjectLib::IResourceNode> {
public:
    using TResourceEntry::TResourceEntry;
};

// Adds a default price, kept apart from the current one: changing the default leaves Price alone
// until Reset is called.
template <class I>
class TWasteEntry : public TResourceEntry<I> {
public:
    using TResourceEntry<I>::TResourceEntry;
    // A waste entry answers for the plain resource interface besides its own, which
    // CResources::AddEntry needs because it returns all three kinds as IResourceNode. Other
    // numbers go on to the base class.
    void* AsInterface(int number) override
    {
        void* answer = AnswerAs<VemoProjectLib::IResourceNode>(this, number);
        return answer ? answer : TResourceEntry<I>::AsInterface(number);
    }
    // Clears the quantity and returns the price to the default. With a default of 12.5, an entry
    // of quantity 3 at price 20 becomes quantity 0 at 12.5; with no default stored the price
    // becomes 0.
    void Reset() override
    {
        this->SetNumAttr(names::Quantity(), 0.0);
        this->SetNumAttr(names::Price(), GetDefaultPrice());
    }
    double GetDefaultPrice() const override { return this->NumAttr(names::DefaultPrice(), 0.0); }
    void SetDefaultPrice(double price) override { this->SetNumAttr(names::DefaultPrice(), price); }
};

class CWasteMaterial final : public TWasteEntry<VemoProjectLib::IWastMatNode> {
public:
    using TWasteEntry::TWasteEntry;
};

class CWasteResource final : public TWasteEntry<VemoProjectLib::IWastRcjNode> {
public:
    using TWasteEntry::TWasteEntry;
};

// A mixed list of resources and waste entries. GetCount covers all children whatever their name,
// to match GetAt, which indexes the same full list. GetAt can still return null inside that range,
// for a child that is not a bill node.
class CResources final : public CNode, public VemoProjectLib::IResourceCollection {
public:
    using CNode::CNode;
    VEMO_ANSWERS(VemoProjectLib::IResourceCollection)
    int GetCount() const override { return static_cast<int>(ChildCount()); }
    VemoProjectLib::IBillNode* GetAt(int index) const override;
    VemoProjectLib::IResourceNode* AddEntry(int kind) override;
    void RemoveAll() override { RemoveAllChildren(); }
};

class CContRecord final : public TBillNode<VemoProjectLib::IBillContRecord> {
public:
    using TBillNode::TBillNode;
    std::wstring GetUnit() const override { return WAttr(names::Unit()); }
    void SetUnit(const std::wstring& unit) override { SetWAttr(names::Unit(), unit); }
    double GetQuantity() const override { return NumAttr(names::Quantity(), 0.0); }
    void SetQuantity(double quantity) override { SetNumAttr(names::Quantity(), quantity); }
};

// Properties are Property children with a Name and a Value, while the quantity is an attribute of
// the entry itself. A property that happens to be called Quantity is therefore separate from
// GetQuantity.
class CSubEntry final : public TBillNode<VemoProjectLib::ISubEntry> {
public:
    using TBillNode::TBillNode;
    std::wstring GetProperty(const std::wstring& name) const override;
    void SetProperty(const std::wstring& name, const std::wstring& value) override;
    double GetQuantity() const override { return NumAttr(names::Quantity(), 0.0); }
    void SetQuantity(double quantity) override { SetNumAttr(names::Quantity(), quantity); }
};

// Colour, prices and reference treat absence as a value of its own, so the setters in the source
// file may remove an attribute instead of writing one.
class CBillItem final : public TBillNode<VemoProjectLib::IBillItem> {
public:
    using TBillNode::TBillNode;
    std::uint32_t GetColorSign() const override;
    void SetColorSign(std::uint32_t rgb) override;
    std::wstring GetUnit() const override { return WAttr(names::Unit()); }
    void SetUnit(const std::wstring& unit) override { SetWAttr(names::Unit(), unit); }
    double GetQuantity() const override { return NumAttr(names::Quantity(), 0.0); }
    void SetQuantity(double quantity) override { SetNumAttr(names::Quantity(), quantity); }
    // Returns the attribute's text without converting it to a number, where GetQuantity parses the
    // same attribute.
    std::wstring GetQuantityText() const override { return WAttr(names::Quantity()); }
    std::wstring GetTypeText() const override { return WAttr(names::TypeText()); }
    void SetTypeText(const std::wstring& text) override { SetWAttr(names::TypeText(), text); }
    std::wstring GetReference() const override { return WAttr(names::Ref()); }
    void SetReference(const wchar_t* referenceId) override;
    double GetPrice(VemoProjectLib::BillPrice part) const override;
    void SetPrice(VemoProjectLib::BillPrice part, double value) override;
    std::wstring GetPriceText(VemoProjectLib::BillPrice part) const override;
    // Only the unit price decides: an item holding just a labour price is not priced, while one
    // whose unit price was set to 0 keeps the attribute and counts as priced if SetNumAttr stores
    // zeros.
    bool IsPriced() const override { return FindAttr(names::UnitPrice()) != nullptr; }
    void ClearPrices() override;
    VemoProjectLib::IBillContRecord* AddContRecord() override;
    int GetSubEntryCount() const override { return CountNamed(*this, names::SubEntry()); }
    VemoProjectLib::ISubEntry* GetSubEntry(int index) const override;
    VemoProjectLib::ISubEntry* AddSubEntry() override;
    VemoProjectLib::IResourceCollection* GetResources() override;
    bool IsSlot(Name name) const override { return name == names::Resources(); }
};

// The recursive part of the tree. Sub-nodes and bill items are both direct children but are
// counted and indexed separately, so bill item 0 is the first BillItem even when LayerNode
// children stand before it.
class CLayerNode final : public TBillNode<VemoProjectLib::IItemLayerNode> {
public:
    using TBillNode::TBillNode;
    std::uint32_t GetColorSign() const override;
    void SetColorSign(std::uint32_t rgb) override;
    std::wstring GetSerialNumber() const override { return WAttr(names::Serial()); }
    void SetSerialNumber(const std::wstring& number) override { SetWAttr(names::Serial(), number); }
    std::wstring GetUnit() const override { return WAttr(names::Unit()); }
    void SetUnit(const std::wstring& unit) override { SetWAttr(names::Unit(), unit); }
    double GetValue() const override { return NumAttr(names::Value(), 0.0); }
    void SetValue(double value) override { SetNumAttr(names::Value(), value); }
    int GetFlag() const override { return IntAttr(names::Flag(), 0); }
    void SetFlag(int flag) override { SetIntAttr(names::Flag(), flag); }
    double GetNumField(int field) const override;
    void SetNumField(int field, double value) override;
    bool IsRecycle() const override { return BoolAttr(names::Recycle()); }
    void SetRecycle(bool on) override { SetBoolAttr(names::Recycle(), on); }
    // Tells a type text that is present but empty from one that is absent, which GetTypeText alone
    // cannot do.
    bool HasTypeText() const override { return FindAttr(names::TypeText()) != nullptr; }
    std::wstring GetTypeText() const override { return WAttr(names::TypeText()); }
    void SetTypeText(const std::wstring& text) override { SetWAttr(names::TypeText(), text); }
    int GetSubNodeCount() const override { return CountNamed(*this, names::LayerNode()); }
    VemoProjectLib::IItemLayerNode* GetSubNode(int index) const override;
    VemoProjectLib::IItemLayerNode* InsertSubNode(int index) override;
    int GetBillItemCount() const override { return CountNamed(*this, names::BillItem()); }
    VemoProjectLib::IBillItem* GetBillItem(int index) const override;
    VemoProjectLib::IBillItem* InsertBillItem(int index) override;
    VemoProjectLib::IResourceCollection* GetResources() override;
    // Must name the same child that GetResources asks EnsureChild for.
    bool IsSlot(Name name) const override { return name == names::Resources(); }
};

// The root of one layer. Its items are the direct LayerNode children; deeper ones are reached
// through GetSubNode or all at once through Enumerate.
class CItemLayer final : public CNode, public VemoProjectLib::IItemLayerManager {
public:
    using CNode::CNode;
    VEMO_ANSWERS(VemoProjectLib::IItemLayerManager)
    VEMO_COMPONENT_METHODS
    void Enumerate(std::vector<VemoProjectLib::IBillNode*>& nodes) const override;
    unsigned GetKind() const override;
    std::wstring GetName() const override { return WAttr(names::Name()); }
    int GetItemCount() const override { return CountNamed(*this, names::LayerNode()); }
    VemoProjectLib::IItemLayerNode* GetItem(int index) const override;
    VemoProjectLib::IItemLayerNode* InsertItem(int index) override;
    bool RemoveItem(int index) override;
    // Kind, not Name, is the identity attribute here, and the class offers no setter for it.
    bool IsIdentityAttr(Name name) const override { return name == names::Kind(); }
};

// Every bill node below node, depth first.
void EnumerateBillNodes(const CNode& node, std::vector<VemoProjectLib::IBillNode*>& nodes);

} // namespace vemo
