#include "vemo/CostRowText.h"

#include "CostRows.h"

#include "tessel/Utf8.h"

#include <type_traits>
#include <typeinfo>

namespace vemo {

namespace {

// The row behind the interface. A row is one of three classes, told by its type at the
// cost of a comparison; a cast that searches the class hierarchy costs ten times as much,
// once a row.
template <class Record, class Row = std::conditional_t<std::is_const_v<Record>, const CRowBase, CRowBase>>
Row* RowOf(Record& record)
{
    using Object = std::conditional_t<std::is_const_v<Record>, const void, void>;
    const std::type_info& type = typeid(record);
    Object* object = dynamic_cast<Object*>(&record);
    if (type == typeid(CRow))
        return static_cast<std::conditional_t<std::is_const_v<Record>, const CRow, CRow>*>(object);
    if (type == typeid(CCostTable))
        return static_cast<std::conditional_t<std::is_const_v<Record>, const CCostTable, CCostTable>*>(object);
    if (type == typeid(CReckonTable))
        return static_cast<std::conditional_t<std::is_const_v<Record>, const CReckonTable, CReckonTable>*>(object);
    return dynamic_cast<Row*>(&record);
}

} // namespace

bool ReadCostRowText(const VemoProjectLib::ICostTableRecord& record, CostRowText& text)
{
    text = CostRowText{};
    const CRowBase* row = RowOf(record);
    if (!row)
        return false;
    // One pass over the attributes for the five texts.
    const Name code = names::Code();
    const Name formula = names::Formula();
    const Name second = names::Second();
    const Name third = names::Third();
    const Name amount = names::Amount();
    for (const CNode::Attribute& attr : row->Attributes()) {
        if (attr.first == code)
            text.code = attr.second.View();
        else if (attr.first == formula)
            text.formula = attr.second.View();
        else if (attr.first == second)
            text.second = attr.second.View();
        else if (attr.first == third)
            text.third = attr.second.View();
        else if (attr.first == amount)
            text.amount = attr.second.View();
    }
    return true;
}

void SetCostRowAmount(VemoProjectLib::ICostTableRecord& record, std::string_view amount)
{
    // Printable ASCII is stored as it is; any other text goes the wide way, which makes
    // it storable.
    bool plain = true;
    for (const char c : amount)
        plain = plain && c >= 0x20 && c < 0x7F;
    CRowBase* row = plain ? RowOf(record) : nullptr;
    if (row)
        row->SetAttr(names::Amount(), amount);
    else
        record.SetAmountText(tessel::text::FromUtf8(amount));
}

} // namespace vemo
