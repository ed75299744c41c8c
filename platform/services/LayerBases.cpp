/*
 * Turns a project's bill items into the per-layer sums that fee formulas name, keeping the amounts
 * at the items' own prices apart from what the coefficients add. Collect reads the coefficients
 * and the terrain once, then walks each layer's node tree; AddItem reads an item through
 * ReadBillItem and adds it to the layer, and Complete derives the totals last. Errors travel two
 * ways: a reason text returned to the caller, and a callback that reports at once and makes
 * Collect return false. Find and Names then serve the finished sums by name to the formula
 * resolver in ProjectCalculation.
 */
#include "LayerBases.h"

#include "qxservices/Formula.h"

#include "tessel/Xml.h"
#include "vemo/model/BillProject.h"
#include "vemo/model/CommonPart.h"
#include "vemo/model/Enums.h"
#include "vemo/model/ItemLayer.h"
#include "vemo/model/ProjectInfo.h"
#include "vemo/model/TableContainer.h"

#include <array>
#include <optional>
#include <utility>

namespace qxservices {

using tessel::number::Decimal;
using namespace VemoProjectLib;

namespace {

// Used whenever the project gives no usable precision, also for one above the maximum: "8 位小数"
// yields 2, not 6.
constexpr int kDefaultUnitDecimals = 2;
constexpr int kMaxUnitDecimals = 6;

const Decimal kOne = Decimal::FromInteger(1);
const Decimal kHundred = Decimal::FromInteger(100);

// quantity × price to the cent; false when the product leaves the range.
bool Times(const Decimal& a, const Decimal& b, Decimal& amount)
{
    // The rounding comes after the full product: 2.5 × 3.333 = 8.3325 becomes 8.33.
    if (!Decimal::Multiply(a, b, amount))
        return false;
    amount = formula::RoundToCent(amount);
    return true;
}

// The sum is operand and result at once, so Decimal::Add has to accept an output that is also its
// input.
bool Accumulate(Decimal& sum, const Decimal& value) { return Decimal::Add(sum, value, sum); }

} // namespace

// Takes the first component with the matching name and decides on it alone: if its text is
// unusable, later components of that name are not tried.
int UnitPriceDecimals(IBillProject& project)
{
    IBillCommonPart* common = project.GetCommonPart();
    IBillProjectInfo* info = common ? common->GetProjectInfo() : nullptr;
    if (!info)
        return kDefaultUnitDecimals;
    for (ICalcComponent* component : info->GetCalcComponents()) {
        if (!component || component->GetName() != L"精度设置")
            continue;
        // "2 位小数": the leading digits.
        const std::wstring text = formula::Trim(component->GetValue(L"单价"));
        int decimals = 0;
        std::size_t i = 0;
        // At most two digits are read, which keeps the number small however long the text is. "3
        // 位小数" stops at the blank with 3; a text that starts with no digit leaves i at 0 and falls
        // to the default.
        for (; i < text.size() && i < 2 && text[i] >= L'0' && text[i] <= L'9'; ++i)
            decimals = decimals * 10 + (text[i] - L'0');
        if (i == 0 || decimals > kMaxUnitDecimals)
            return kDefaultUnitDecimals;
        return decimals;
    }
    return kDefaultUnitDecimals;
}

// Reads the texts of one item and multiplies them out. On false the amounts may be filled in part,
// so they count only after true; AddItem returns before using them otherwise.
bool ReadBillItem(const IBillItem& item, int unitDecimals, BillItemAmounts& amounts, std::wstring& reason)
{
    amounts = BillItemAmounts();
    // A text that is no number is refused; only a part never set counts 0.
    const auto read = [&reason](const std::wstring& text, const wchar_t* what, bool required, Decimal& value) {
        // Only the unit price is required: its empty text goes on to ReadNumber instead of
        // counting 0 like an unset quantity or part.
        if (text.empty() && !required) {
            value = Decimal();
            return true;
        }
        if (formula::ReadNumber(text, value))
            return true;
        // A sentence fragment without a full stop: Collect puts the layer and the item before it
        // and the consequence after it.
        reason = std::wstring(what) + L"“" + text + L"”不是数";
        return false;
    };
    Decimal unit, labour, material, machinery, ownerMaterial, ownerEquipment;
    if (!read(item.GetQuantityText(), L"工程量", false, amounts.quantity)
        || !read(item.GetPriceText(BillPrice::Unit), L"综合单价", true, unit)
        || !read(item.GetPriceText(BillPrice::Labour), L"人工费", false, labour)
        || !read(item.GetPriceText(BillPrice::Material), L"材料费", false, material)
        || !read(item.GetPriceText(BillPrice::Machinery), L"机械费", false, machinery)
        || !read(item.GetPriceText(BillPrice::OwnerSupplied), L"甲供材料费", false, ownerMaterial)
        || !read(item.GetPriceText(BillPrice::OwnerEquipment), L"甲供设备费", false, ownerEquipment))
        return false;
    // The unit price as the estimator writes it down, then times the quantity.
    amounts.unitPrice = unit.Rounded(unitDecimals);
    // The order of rounding shows in the result: with 2 decimals, a price of 3.456 becomes 3.46
    // and 12.5 units give 43.25, where the unrounded price would give 43.20. The parts are
    // multiplied as read and rounded only as products.
    const bool inRange = Times(amounts.quantity, amounts.unitPrice, amounts.amount)
                         && Times(amounts.quantity, labour, amounts.labour)
                         && Times(amounts.quantity, material, amounts.material)
                         && Times(amounts.quantity, machinery, amounts.machinery)
                         && Times(amounts.quantity, ownerMaterial, amounts.ownerMaterial)
                         && Times(amounts.quantity, ownerEquipment, amounts.ownerEquipment);
    if (!inRange)
        reason = L"工程量与单价之积超出数值范围";
    return inRange;
}

namespace bases {

namespace {

// Ties a name used in formulas to the field that holds its sum, so that Find and Names work from
// one table and cannot disagree.
struct BaseName {
    const wchar_t* name;
    Decimal LayerBases::*value;
};

constexpr BaseName kBases[] = {
    {L"分部分项工程费", &LayerBases::works},
    {L"人工费", &LayerBases::labour},
    {L"材料费", &LayerBases::material},
    {L"机械费", &LayerBases::machinery},
    {L"直接工程费", &LayerBases::direct},
    {L"甲供材料费", &LayerBases::ownerMaterial},
    {L"甲供设备费", &LayerBases::ownerEquipment},
    {L"人工价差", &LayerBases::labourAdjustment},
    {L"材料价差", &LayerBases::materialAdjustment},
    {L"机械价差", &LayerBases::machineryAdjustment},
    {L"人材机价差", &LayerBases::adjustment},
};

// Project information items of the adjustment coefficients.
constexpr int kBuildingLabourItem = 63; // 建筑人工调差系数
constexpr int kLabourItem = 65;         // 人工调差系数
constexpr int kMaterialItem = 29;       // 材料调差系数
constexpr int kMachineryItem = 30;      // 机械调差系数
constexpr int kOwnerCountedItem = 97;   // 甲供材料计入综合单价
// These two are looked up by their own text, while the numbered items above get their key from
// ProjectInfoEnumToText.
const wchar_t* const kAltitudeLabour = L"人工海拔调整系数";
const wchar_t* const kAltitudeMachinery = L"机械海拔调整系数";

// The line features the project keeps (docs/host-services.md, "Statistics manager").
const wchar_t* const kLineFeaturesEntry = L"XMLDATA_线路特征设置";
// The terrains other than flat land: the share a line feature gives ("丘陵比例") and the
// labour and machinery coefficients of the project information ("丘陵人工调整系数").
constexpr const wchar_t* kTerrains[] = {L"丘陵", L"山地", L"高山大岭", L"河网泥沼"};

using Report = std::function<void(const std::wstring&)>;

// The layers whose labour takes the building labour coefficient.
bool IsBuildingLayer(unsigned kind)
{
    // AddItem picks one of two labour coefficients by this: the building one replaces the general
    // one, they are not multiplied together.
    return kind == kLayerBuilding || kind == kLayerMeasureBuilding || kind == kLayerDebrisBuilding;
}

// A coefficient of the project information: 1 when the item is absent or empty. Read
// once; its error is reported only where a priced item needs it.
class Coefficient {
public:
    Coefficient(IBillProjectInfo* info, std::wstring key) : m_key(std::move(key))
    {
        // Uses m_key because key has already been moved from. Without project information the text
        // is empty and the value stays 1.
        const std::wstring text = info ? info->GetInfo(m_key, L"") : std::wstring();
        if (formula::Trim(text).empty())
            return;
        Decimal number;
        if (formula::ReadNumber(text, number) && number > Decimal())
            m_value = number;
        else
            m_problem = L"工程信息“" + m_key + L"”的值“" + text + L"”不是大于 0 的数，清单项目的金额无法调整";
    }

    // The value; a coefficient that cannot be read reports itself once and counts 1.
    Decimal Use(const Report& error)
    {
        // The problem found in the constructor waits here until a part really needs the
        // coefficient. m_reported keeps a project with thousands of items from repeating the same
        // line for each of them.
        if (m_problem && !m_reported) {
            error(*m_problem);
            m_reported = true;
        }
        return m_value;
    }

private:
    std::wstring m_key;
    Decimal m_value = kOne;
    std::optional<std::wstring> m_problem;
    bool m_reported = false;
};

// The terrain coefficients of a line: 1 + Σ share × (coefficient − 1) over the terrains,
// for labour and for machinery; 1 and 1 for a project without terrain shares.
struct Terrain {
    // Starts at 1 because ReadTerrain adds only the extras. A 30% share with a coefficient of 1.2
    // adds 0.3 × 0.2, giving 1.06; a second terrain adds its own extra to that.
    Decimal labour = kOne;
    Decimal machinery = kOne;
};

bool ReadTerrain(IBillProject& project, IBillProjectInfo* info, Terrain& terrain, const Report& error)
{
    IDataEntries* entries = project.GetDataEntries();
    IDataEntry* entry = entries ? entries->Find(kLineFeaturesEntry) : nullptr;
    if (!entry)
        return true;
    tessel::access::CXmlDocument document;
    tessel::access::CXmlElement root = document.CreateRoot(L"Entry");
    // The entry is written into a temporary XML element, and its items are then read back as
    // attributes.
    entry->WriteToElement(root);
    Decimal total;
    bool good = true;
    for (const wchar_t* name : kTerrains) {
        const std::wstring feature = std::wstring(name) + L"比例";
        Decimal share;
        for (const tessel::access::CXmlElement& item : root.GetChildElements(L"Item")) {
            // The first item with the feature's name decides. If its value is blank the share
            // stays 0 and the terrain is left out.
            if (item.GetAttribute(L"名称") != feature)
                continue;
            const std::wstring text = item.GetAttribute(L"值");
            if (formula::Trim(text).empty())
                break;
            if (!formula::ReadNumber(text, share) || share < Decimal() || share > kHundred) {
                error(L"线路特征“" + feature + L"”的值“" + text + L"”不是 0 到 100 之间的百分数，线路的地形调整无法计算");
                good = false;
                // Back to 0 so that a rejected share enters neither the total nor the
                // coefficients; the loop goes on to report problems of the other terrains too.
                share = Decimal();
            }
            break;
        }
        if (share.IsZero())
            continue;
        Accumulate(total, share);
        Decimal fraction;
        Decimal::Divide(share, kHundred, fraction);
        for (auto [part, target] : {std::pair{L"人工", &terrain.labour}, std::pair{L"机械", &terrain.machinery}}) {
            const std::wstring key = std::wstring(name) + part + L"调整系数";
            Coefficient coefficient(info, key);
            // Coefficient would let a missing item count 1 and the terrain would silently add
            // nothing. With a share above 0 the item is needed, so its absence is an error here.
            if (!info || formula::Trim(info->GetInfo(key, L"")).empty()) {
                error(L"工程信息没有“" + key + L"”，线路特征“" + feature + L"”为 " + share.ToWString()
                      + L"% 时线路的地形调整无法计算");
                good = false;
                continue;
            }
            bool read = true;
            // The wrapper passes the problem on and also notes it, since Use itself returns 1 for
            // an unreadable coefficient and gives no sign of failure.
            const Decimal value = coefficient.Use([&](const std::wstring& problem) {
                error(problem);
                read = false;
            });
            good = good && read;
            Decimal extra;
            Decimal::Subtract(value, kOne, extra);
            Decimal::Multiply(extra, fraction, extra);
            Accumulate(*target, extra);
        }
    }
    // Checked after the loop, when the shares are all in: 60 and 50 are each valid, but their sum
    // of 110 is not.
    if (total > kHundred) {
        error(L"线路特征中丘陵、山地、高山大岭、河网泥沼的比例之和为 " + total.ToWString()
              + L"%，超过 100%，线路的地形调整无法计算");
        good = false;
    }
    return good;
}

// Collect makes one instance for all layers, which is what makes "reported once" hold for the
// whole project. AddItem takes it as non-const because Use records the report.
struct Coefficients {
    explicit Coefficients(IBillProjectInfo* info)
        : buildingLabour(info, ProjectInfoEnumToText(kBuildingLabourItem)),
          labour(info, ProjectInfoEnumToText(kLabourItem)), material(info, ProjectInfoEnumToText(kMaterialItem)),
          machinery(info, ProjectInfoEnumToText(kMachineryItem)), altitudeLabour(info, kAltitudeLabour),
          altitudeMachinery(info, kAltitudeMachinery),
          ownerCounted(info && info->GetInfo(ProjectInfoEnumToText(kOwnerCountedItem), L"") == L"是")
    {
    }
    Coefficient buildingLabour, labour, material, machinery, altitudeLabour, altitudeMachinery;
    Terrain terrain;
    bool ownerCounted;
};

Decimal Product(std::initializer_list<Decimal> factors)
{
    // For example 1.1 × 1.2 × 1 × 1.06 = 1.3992, of which Adjustment counts only the 0.3992 above
    // 1.
    Decimal product = kOne;
    for (const Decimal& factor : factors)
        if (!Decimal::Multiply(product, factor, product))
            return kOne; // coefficients are small numbers: never reached
    return product;
}

// What a coefficient adds to a part: part × (coefficient − 1), to the cent.
bool Adjustment(const Decimal& part, const Decimal& coefficient, Decimal& adjustment)
{
    // A coefficient below 1 gives a negative adjustment: 1000 at 0.9 adds −100, and at 1.05 adds
    // 50.
    Decimal extra;
    return Decimal::Subtract(coefficient, kOne, extra) && Times(part, extra, adjustment);
}

Decimal NodeCoefficient(IItemLayerNode& node, int field)
{
    Decimal value;
    return Decimal::FromDouble(node.GetNumField(field), value) ? value : kOne;
}

std::wstring ItemLabel(IBillItem& item)
{
    const std::wstring code = item.GetCode();
    const std::wstring name = item.GetName();
    if (code.empty())
        return name;
    return name.empty() ? code : code + L" " + name;
}

// Adds one priced item to its layer's bases; false with the reason when it cannot be
// counted (the caller then reports it).
bool AddItem(IBillItem& item, unsigned kind, IItemLayerNode& node, int unitDecimals, Coefficients& k,
             LayerBases& bases, std::wstring& reason, const Report& error)
{
    BillItemAmounts a;
    if (!ReadBillItem(item, unitDecimals, a, reason))
        return false;
    // A part that is 0 needs no coefficient, so an unreadable one does not stop an item
    // without that part.
    const Decimal labourFactor =
        a.labour.IsZero() ? kOne
                          : Product({(IsBuildingLayer(kind) ? k.buildingLabour : k.labour).Use(error),
                                     k.altitudeLabour.Use(error), NodeCoefficient(node, 3), k.terrain.labour});
    // Material has a single coefficient; altitude, node and terrain act on labour and machinery
    // only.
    const Decimal materialFactor = a.material.IsZero() ? kOne : k.material.Use(error);
    const Decimal machineryFactor =
        a.machinery.IsZero() ? kOne
                             : Product({k.machinery.Use(error), k.altitudeMachinery.Use(error), NodeCoefficient(node, 4),
                                        k.terrain.machinery});
    Decimal labourAdjustment, materialAdjustment, machineryAdjustment;
    bool inRange = Adjustment(a.labour, labourFactor, labourAdjustment)
                   && Adjustment(a.material, materialFactor, materialAdjustment)
                   && Adjustment(a.machinery, machineryFactor, machineryAdjustment);
    // The setting moves owner-supplied material into the material base, and so into the direct
    // cost: 500 with 200 supplied counts 700. The material adjustment is still taken from the 500,
    // and ownerMaterial gets its 200 either way.
    Decimal counted = a.material;
    if (k.ownerCounted)
        inRange = inRange && Accumulate(counted, a.ownerMaterial);
    // The chain stops at the first sum out of range, with the earlier ones already increased. That
    // is acceptable only because Collect discards the bases of a layer with a failed item.
    inRange = inRange && Accumulate(bases.works, a.amount) && Accumulate(bases.labour, a.labour)
              && Accumulate(bases.material, counted) && Accumulate(bases.machinery, a.machinery)
              && Accumulate(bases.ownerMaterial, a.ownerMaterial) && Accumulate(bases.ownerEquipment, a.ownerEquipment)
              && Accumulate(bases.labourAdjustment, labourAdjustment)
              && Accumulate(bases.materialAdjustment, materialAdjustment)
              && Accumulate(bases.machineryAdjustment, machineryAdjustment);
    if (!inRange) {
        reason = L"金额之和超出数值范围";
        return false;
    }
    ++bases.priced;
    return true;
}

// The sums that follow from the others.
bool Complete(LayerBases& bases)
{
    // Run once the layer's items are all in. Each first Add overwrites its target and the second
    // extends it: 100 labour, 300 material and 50 machinery give a direct cost of 450.
    return Decimal::Add(bases.labour, bases.material, bases.direct)
           && Decimal::Add(bases.direct, bases.machinery, bases.direct)
           && Decimal::Add(bases.labourAdjustment, bases.materialAdjustment, bases.adjustment)
           && Decimal::Add(bases.adjustment, bases.machineryAdjustment, bases.adjustment);
}

} // namespace

bool Collect(IBillProject& project, std::vector<LayerBases>& layers, const Report& error)
{
    layers.clear();
    ITableContainer* tables = project.GetTableContainer();
    if (!tables)
        return true;
    IBillCommonPart* common = project.GetCommonPart();
    IBillProjectInfo* info = common ? common->GetProjectInfo() : nullptr;
    bool good = true;
    // Whatever is reported through this also makes the result false, so AddItem and ReadTerrain
    // get it in place of the plain callback.
    const Report failed = [&](const std::wstring& reason) {
        good = false;
        error(reason);
    };
    Coefficients coefficients(info);
    // The return value can be dropped: each failure has already gone through failed.
    ReadTerrain(project, info, coefficients.terrain, failed);
    const int unitDecimals = UnitPriceDecimals(project);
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
                // Unpriced items are counted here too; bases.priced counts only those whose
                // amounts were added.
                ++bases.items;
                std::wstring reason;
                if (item->IsPriced() && !AddItem(*item, kind, *node, unitDecimals, coefficients, bases, reason, failed)) {
                    const std::wstring line = L"项目划分“" + bases.category + L"”中清单项目“" + ItemLabel(*item) + L"”的"
                                              + reason + L"，该项目划分不能计价";
                    // The layer keeps its first problem, but the walk goes on so that the other
                    // bad items are reported as well.
                    if (bases.problem.empty())
                        bases.problem = line;
                    failed(line);
                }
            }
            // Pushed last to first, so the first child is popped next and items are visited, and
            // reported, in tree order.
            for (int i = node->GetSubNodeCount() - 1; i >= 0; --i)
                if (IItemLayerNode* sub = node->GetSubNode(i))
                    stack.push_back(sub);
        }
        if (!bases.problem.empty() || !Complete(bases)) {
            // A layer with an item it cannot count gives no bases at all: no partial sum
            // passes for the layer's amount.
            std::wstring problem = bases.problem;
            if (problem.empty()) {
                // Every item could be counted, but their sums leave the range: an error
                // like an item's, never a layer that silently counts 0.
                problem = L"项目划分“" + bases.category + L"”的金额之和超出数值范围，该项目划分不能计价";
                failed(problem);
            }
            // Saved before the reset, which clears the sums and the priced count;
            // CalculationReport::Priced therefore does not take a failed layer for a priced one.
            const unsigned keptKind = bases.kind;
            const std::wstring category = bases.category;
            const int items = bases.items;
            bases = LayerBases();
            bases.kind = keptKind;
            bases.category = category;
            bases.items = items;
            bases.problem = problem;
            good = false;
        }
        // A failed layer is listed too, with its problem, so the list keeps an entry for each
        // layer found.
        layers.push_back(std::move(bases));
    }
    return good;
}

// Names match exactly, and value is left untouched on false. LayerBase also calls this with an
// empty LayerBases, to tell a valid name on an absent layer from a wrong name.
bool Find(const LayerBases& layer, const std::wstring& name, Decimal& value)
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
    // Follows the order of kBases; LayerBase shows the list when a formula asks for an unknown
    // base.
    std::wstring names;
    for (const BaseName& base : kBases)
        names += (names.empty() ? L"" : L"、") + std::wstring(base.name);
    return names;
}

} // namespace bases

} // namespace qxservices
