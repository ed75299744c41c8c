#include "LayerBases.h"

#include "qxservices/Formula.h"

#include "vemo/model/BillProject.h"
#include "vemo/model/CommonPart.h"
#include "vemo/model/Enums.h"
#include "vemo/model/ItemLayer.h"
#include "vemo/model/ProjectInfo.h"
#include "vemo/model/TableContainer.h"

#include <optional>
#include <utility>

namespace qxservices::bases {

namespace {

using namespace VemoProjectLib;

struct BaseName {
    const wchar_t* name;
    double LayerBases::*value;
};

constexpr BaseName kBases[] = {
    {L"分部分项工程费", &LayerBases::works},   {L"人工费", &LayerBases::labour},
    {L"材料费", &LayerBases::material},        {L"机械费", &LayerBases::machinery},
    {L"直接工程费", &LayerBases::direct},      {L"甲供材料费", &LayerBases::ownerSupplied},
};

// Project information items of the adjustment coefficients.
constexpr int kBuildingLabourItem = 63; // 建筑人工调差系数
constexpr int kLabourItem = 65;         // 人工调差系数
constexpr int kMaterialItem = 29;       // 材料调差系数
constexpr int kMachineryItem = 30;      // 机械调差系数
constexpr int kOwnerCountedItem = 97;   // 甲供材料计入综合单价
const wchar_t* const kAltitudeLabour = L"人工海拔调整系数";
const wchar_t* const kAltitudeMachinery = L"机械海拔调整系数";

// The layers whose labour takes the building labour coefficient.
bool IsBuildingLayer(unsigned kind)
{
    return kind == kLayerBuilding || kind == kLayerMeasureBuilding || kind == kLayerDebrisBuilding;
}

// A coefficient of the project information: 1 when the item is absent or empty. Read
// once; its error is reported only where a priced item needs it.
class Coefficient {
public:
    Coefficient(IBillProjectInfo* info, std::wstring key) : m_key(std::move(key))
    {
        const std::wstring text = info ? info->GetInfo(m_key, L"") : std::wstring();
        if (formula::Trim(text).empty())
            return;
        double number = 0.0;
        if (formula::ReadNumber(text, number) && number > 0.0)
            m_value = number;
        else
            m_problem = L"工程信息“" + m_key + L"”的值“" + text + L"”不是大于 0 的数，清单项目的金额无法调整";
    }

    // The value; a coefficient that cannot be read reports itself once and counts 1.
    double Use(std::vector<std::wstring>& errors)
    {
        if (m_problem && !m_reported) {
            errors.push_back(*m_problem);
            m_reported = true;
        }
        return m_value;
    }

private:
    std::wstring m_key;
    double m_value = 1.0;
    std::optional<std::wstring> m_problem;
    bool m_reported = false;
};

struct Coefficients {
    explicit Coefficients(IBillProjectInfo* info)
        : buildingLabour(info, ProjectInfoEnumToText(kBuildingLabourItem)), labour(info, ProjectInfoEnumToText(kLabourItem)),
          material(info, ProjectInfoEnumToText(kMaterialItem)), machinery(info, ProjectInfoEnumToText(kMachineryItem)),
          altitudeLabour(info, kAltitudeLabour), altitudeMachinery(info, kAltitudeMachinery),
          ownerCounted(info && info->GetInfo(ProjectInfoEnumToText(kOwnerCountedItem), L"") == L"是")
    {
    }
    Coefficient buildingLabour, labour, material, machinery, altitudeLabour, altitudeMachinery;
    bool ownerCounted;
};

// Adds one priced item to its layer's bases. Every part is rounded to the cent, so the
// bases are sums of the amounts a person reads item by item.
void AddItem(IBillItem& item, unsigned kind, IItemLayerNode& node, Coefficients& k, LayerBases& bases,
             std::vector<std::wstring>& errors)
{
    const double quantity = item.GetQuantity();
    const double unit = item.GetPrice(BillPrice::Unit);
    const double labour = item.GetPrice(BillPrice::Labour);
    const double material = item.GetPrice(BillPrice::Material);
    const double machinery = item.GetPrice(BillPrice::Machinery);
    const double owner = item.GetPrice(BillPrice::OwnerSupplied);
    // A part that is 0 needs no coefficient, so an unreadable one does not stop an item
    // without that part.
    const double labourFactor = labour == 0.0 ? 1.0
                                              : (IsBuildingLayer(kind) ? k.buildingLabour : k.labour).Use(errors)
                                                    * k.altitudeLabour.Use(errors) * node.GetNumField(3);
    const double materialFactor = material == 0.0 ? 1.0 : k.material.Use(errors);
    const double machineryFactor =
        machinery == 0.0 ? 1.0 : k.machinery.Use(errors) * k.altitudeMachinery.Use(errors) * node.GetNumField(4);

    const double adjustedLabour = formula::RoundToCent(quantity * labour * labourFactor);
    const double adjustedMaterial = formula::RoundToCent(quantity * material * materialFactor);
    const double adjustedMachinery = formula::RoundToCent(quantity * machinery * machineryFactor);
    const double ownerValue = formula::RoundToCent(quantity * owner);
    // The unit price is at the quota's price level; the adjustment of its parts is added.
    const double amount = formula::RoundToCent(quantity * (unit + labour * (labourFactor - 1.0)
                                                           + material * (materialFactor - 1.0)
                                                           + machinery * (machineryFactor - 1.0)));
    ++bases.priced;
    bases.works += amount;
    bases.labour += adjustedLabour;
    bases.material += adjustedMaterial;
    bases.machinery += adjustedMachinery;
    bases.ownerSupplied += ownerValue;
    bases.direct += adjustedLabour + adjustedMaterial + adjustedMachinery + (k.ownerCounted ? ownerValue : 0.0);
}

void Round(LayerBases& bases)
{
    for (const BaseName& base : kBases)
        bases.*base.value = formula::RoundToCent(bases.*base.value);
}

} // namespace

bool Collect(IBillProject& project, std::vector<LayerBases>& layers, std::vector<std::wstring>& errors)
{
    layers.clear();
    ITableContainer* tables = project.GetTableContainer();
    if (!tables)
        return true;
    IBillCommonPart* common = project.GetCommonPart();
    Coefficients coefficients(common ? common->GetProjectInfo() : nullptr);
    const std::size_t errorsBefore = errors.size();
    std::vector<IItemLayerNode*> stack;
    for (unsigned kind : tables->GetItemLayerKinds()) {
        IItemLayerManager* layer = tables->GetItemLayer(kind);
        if (!layer)
            continue;
        LayerBases bases;
        bases.kind = kind;
        bases.category = bpBillItemTypeEnumToText(kind);
        // Every node, with an explicit stack: a deep tree cannot exhaust the call stack.
        for (int i = layer->GetItemCount() - 1; i >= 0; --i)
            if (IItemLayerNode* top = layer->GetItem(i))
                stack.push_back(top);
        while (!stack.empty()) {
            IItemLayerNode* node = stack.back();
            stack.pop_back();
            for (int i = 0; i < node->GetBillItemCount(); ++i) {
                IBillItem* item = node->GetBillItem(i);
                if (!item)
                    continue;
                ++bases.items;
                if (item->IsPriced())
                    AddItem(*item, kind, *node, coefficients, bases, errors);
            }
            for (int i = node->GetSubNodeCount() - 1; i >= 0; --i)
                if (IItemLayerNode* sub = node->GetSubNode(i))
                    stack.push_back(sub);
        }
        Round(bases);
        layers.push_back(std::move(bases));
    }
    return errors.size() == errorsBefore;
}

bool Find(const LayerBases& layer, const std::wstring& name, double& value)
{
    for (const BaseName& base : kBases)
        if (name == base.name) {
            value = layer.*base.value;
            return true;
        }
    return false;
}

std::wstring Names()
{
    std::wstring names;
    for (const BaseName& base : kBases)
        names += (names.empty() ? L"" : L"、") + std::wstring(base.name);
    return names;
}

} // namespace qxservices::bases
