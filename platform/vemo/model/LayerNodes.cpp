#include "LayerNodes.h"

#include <charconv>

namespace vemo {

namespace {

std::uint32_t ReadColor(const CNode& node)
{
    const Text* text = node.FindAttr(names::Color());
    if (!text)
        return 0xFFFFFF;
    std::uint32_t value = 0xFFFFFF;
    const char* begin = text->data();
    const char* end = begin + text->size();
    if (end - begin > 1 && *begin == '#')
        ++begin;
    auto [ptr, ec] = std::from_chars(begin, end, value, 16);
    return ec == std::errc() && ptr == end ? (value & 0xFFFFFF) : 0xFFFFFF;
}

void WriteColor(CNode& node, std::uint32_t rgb)
{
    rgb &= 0xFFFFFF;
    if (rgb == 0xFFFFFF) {
        node.RemoveAttr(names::Color());
        return;
    }
    char buffer[8] = "#";
    auto [ptr, ec] = std::to_chars(buffer + 1, buffer + sizeof buffer, rgb, 16);
    (void)ec;
    std::string text(buffer, ptr);
    // Always six digits: "#00FF00".
    text.insert(1, 7 - text.size(), '0');
    for (char& c : text)
        if (c >= 'a' && c <= 'f')
            c = static_cast<char>(c - 'a' + 'A');
    node.SetAttr(names::Color(), text);
}

Name PriceName(VemoProjectLib::BillPrice part)
{
    switch (part) {
    case VemoProjectLib::BillPrice::Unit: return names::UnitPrice();
    case VemoProjectLib::BillPrice::Labour: return names::LabourPrice();
    case VemoProjectLib::BillPrice::Material: return names::MaterialPrice();
    case VemoProjectLib::BillPrice::Machinery: return names::MachinePrice();
    case VemoProjectLib::BillPrice::OwnerSupplied: return names::OwnerPrice();
    case VemoProjectLib::BillPrice::OwnerEquipment: return names::OwnerEquipmentPrice();
    }
    return nullptr;
}

} // namespace

VemoProjectLib::IBillNode* CResources::GetAt(int index) const
{
    CNode* child = index < 0 ? nullptr : Child(static_cast<std::size_t>(index));
    return child ? child->AsBillNode() : nullptr;
}

VemoProjectLib::IResourceNode* CResources::AddEntry(int kind)
{
    Name name = kind == 0 ? names::Resource() : kind == 1 ? names::WasteMaterial() : kind == 2 ? names::WasteResource() : nullptr;
    if (!name)
        return nullptr;
    return As<VemoProjectLib::IResourceNode>(AppendNew(name));
}

std::wstring CSubEntry::GetProperty(const std::wstring& name) const
{
    const std::string key = ToStore(name);
    for (CNode* property : ChildrenNamed(*this, names::Property()))
        if (property->Attr(names::Name()) == key)
            return property->WAttr(names::Value());
    return std::wstring();
}

void CSubEntry::SetProperty(const std::wstring& name, const std::wstring& value)
{
    const std::string key = ToStore(name);
    for (CNode* property : ChildrenNamed(*this, names::Property()))
        if (property->Attr(names::Name()) == key) {
            property->SetWAttr(names::Value(), value);
            return;
        }
    CNode* property = AppendNew(names::Property());
    property->SetAttr(names::Name(), key);
    property->SetWAttr(names::Value(), value);
}

std::uint32_t CBillItem::GetColorSign() const { return ReadColor(*this); }
void CBillItem::SetColorSign(std::uint32_t rgb) { WriteColor(*this, rgb); }

void CBillItem::SetReference(const wchar_t* referenceId)
{
    if (!referenceId || !*referenceId)
        RemoveAttr(names::Ref());
    else
        SetWAttr(names::Ref(), referenceId);
}

double CBillItem::GetPrice(VemoProjectLib::BillPrice part) const
{
    Name name = PriceName(part);
    return name ? NumAttr(name, 0.0) : 0.0;
}

void CBillItem::SetPrice(VemoProjectLib::BillPrice part, double value)
{
    if (Name name = PriceName(part))
        SetNumAttr(name, value);
}

std::wstring CBillItem::GetPriceText(VemoProjectLib::BillPrice part) const
{
    Name name = PriceName(part);
    return name ? WAttr(name) : std::wstring();
}

void CBillItem::ClearPrices()
{
    for (Name name : {names::UnitPrice(), names::LabourPrice(), names::MaterialPrice(), names::MachinePrice(),
                      names::OwnerPrice(), names::OwnerEquipmentPrice()})
        RemoveAttr(name);
}

VemoProjectLib::IBillContRecord* CBillItem::AddContRecord()
{
    return As<VemoProjectLib::IBillContRecord>(InsertNamed(*this, names::ContRecord(), CountNamed(*this, names::ContRecord())));
}

VemoProjectLib::ISubEntry* CBillItem::GetSubEntry(int index) const
{
    return As<VemoProjectLib::ISubEntry>(ChildNamedAt(*this, names::SubEntry(), index));
}

VemoProjectLib::ISubEntry* CBillItem::AddSubEntry()
{
    return As<VemoProjectLib::ISubEntry>(InsertNamed(*this, names::SubEntry(), CountNamed(*this, names::SubEntry())));
}

VemoProjectLib::IResourceCollection* CBillItem::GetResources()
{
    return As<VemoProjectLib::IResourceCollection>(EnsureChild(names::Resources()));
}

std::uint32_t CLayerNode::GetColorSign() const { return ReadColor(*this); }
void CLayerNode::SetColorSign(std::uint32_t rgb) { WriteColor(*this, rgb); }

double CLayerNode::GetNumField(int field) const
{
    Name name = names::NumField(field);
    if (!name)
        return 0.0;
    return NumAttr(name, field == 1 ? 0.0 : 1.0);
}

void CLayerNode::SetNumField(int field, double value)
{
    if (Name name = names::NumField(field))
        SetNumAttr(name, value);
}

VemoProjectLib::IItemLayerNode* CLayerNode::GetSubNode(int index) const
{
    return As<VemoProjectLib::IItemLayerNode>(ChildNamedAt(*this, names::LayerNode(), index));
}

VemoProjectLib::IItemLayerNode* CLayerNode::InsertSubNode(int index)
{
    return As<VemoProjectLib::IItemLayerNode>(InsertNamed(*this, names::LayerNode(), index));
}

VemoProjectLib::IBillItem* CLayerNode::GetBillItem(int index) const
{
    return As<VemoProjectLib::IBillItem>(ChildNamedAt(*this, names::BillItem(), index));
}

VemoProjectLib::IBillItem* CLayerNode::InsertBillItem(int index)
{
    return As<VemoProjectLib::IBillItem>(InsertNamed(*this, names::BillItem(), index));
}

VemoProjectLib::IResourceCollection* CLayerNode::GetResources()
{
    return As<VemoProjectLib::IResourceCollection>(EnsureChild(names::Resources()));
}

void EnumerateBillNodes(const CNode& node, std::vector<VemoProjectLib::IBillNode*>& nodes)
{
    for (const auto& child : node.Children()) {
        if (VemoProjectLib::IBillNode* bill = child->AsBillNode())
            nodes.push_back(bill);
        EnumerateBillNodes(*child, nodes);
    }
}

void CItemLayer::Enumerate(std::vector<VemoProjectLib::IBillNode*>& nodes) const
{
    EnumerateBillNodes(*this, nodes);
}

unsigned CItemLayer::GetKind() const
{
    return KindAttr(*this);
}

VemoProjectLib::IItemLayerNode* CItemLayer::GetItem(int index) const
{
    return As<VemoProjectLib::IItemLayerNode>(ChildNamedAt(*this, names::LayerNode(), index));
}

VemoProjectLib::IItemLayerNode* CItemLayer::InsertItem(int index)
{
    return As<VemoProjectLib::IItemLayerNode>(InsertNamed(*this, names::LayerNode(), index));
}

bool CItemLayer::RemoveItem(int index)
{
    int at = IndexOfNamed(*this, names::LayerNode(), index);
    if (at < 0)
        return false;
    RemoveChild(static_cast<std::size_t>(at));
    return true;
}

} // namespace vemo
