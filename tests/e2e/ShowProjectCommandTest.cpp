// qxhost inspect as an estimator reads it: the text form's columns and names, the summary
// that computes the project before it reports, and the JSON form.

#include "HostProcess.h"
#include "TestEnv.h"

#include "tessel/Decimal.h"
#include "tessel/HostPath.h"
#include "tessel/Utf8.h"
#include "vemo/model/BillApi.h"
#include "vemo/model/Enums.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <sstream>

namespace {

using tessel::number::Decimal;
using namespace VemoProjectLib;

// Dynamically initialised, so SourceDir() runs before main. Tests run the host on this file
// directly, or write edited copies of its text to a temporary directory; the source file itself is
// only read.
const std::string kPricedExample = qxtest::SourceDir() + "/examples/某220kV变电站新建工程（投标报价）.xmd";

std::string Fixture(const std::string& name)
{
    return qxtest::SourceDir() + "/tests/vemo/data/" + name;
}

// A project of one 建筑 layer node with these bill items, and these cost tables.
std::string BuildingProject(const std::string& items, const std::string& tables = "")
{
    // The items land inside the LayerNode element, so they may themselves bring nested LayerNode
    // elements, as the deep-item test does. The tables land beside ItemLayer, inside Tables. The
    // texts are pasted in unescaped and must already be well-formed XML.
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<BillProject FormatVersion="1">
	<Tables>
		<ItemLayer Kind="64" Name="建筑">
			<LayerNode Code="01" Serial="一" Name="土建">
)" + items + R"(
			</LayerNode>
		</ItemLayer>
)" + tables + R"(
	</Tables>
</BillProject>
)";
}

// GoogleTest builds a new fixture object for each test, so each test gets its own temporary user
// directory. Several Inspect calls within one test share that directory.
class InspectCommand : public ::testing::Test {
protected:
    // Takes the arguments by value because the subcommand has to go in front of them: {"--json",
    // file} becomes inspect --json file. Callers pass only options and files, and an empty list
    // runs the bare subcommand.
    qxtest::ProcessResult Inspect(std::vector<std::string> args)
    {
        args.insert(args.begin(), "inspect");
        return qxtest::RunHost(user.path(), args);
    }
    qxtest::TempDir user;
};

// Splits at line feeds and drops them. Blank lines in the middle are kept as empty strings, while
// a final line feed adds no extra empty line.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The first line that holds the text; "" when none does.
std::string LineWith(const std::string& text, const std::string& part)
{
    // A plain substring search where the first hit wins, so callers pad a code with spaces: " A1 "
    // does not match inside a longer code such as BA1. Where the same code can occur earlier in
    // the output, the caller first cuts the text to the part it means.
    for (const std::string& line : Lines(text))
        if (line.find(part) != std::string::npos)
            return line;
    return std::string();
}

// Terminal columns: two for the wide (CJK, full-width) characters, one for others.
std::size_t Columns(const std::string& utf8)
{
    std::size_t width = 0;
    // The whole chain of ranges is the condition of the ?: since || binds tighter, so each
    // character adds 2 or 1. For example 合价 counts 4 and m³ counts 2. Comparing byte lengths
    // instead would misjudge alignment, because a CJK character takes three or more bytes in UTF-8
    // but two columns.
    for (wchar_t c : tessel::text::FromUtf8(utf8))
        width += (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3)
                         || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60)
                         || (c >= 0xFFE0 && c <= 0xFFE6)
                     ? 2
                     : 1;
    return width;
}

// Splits at any run of white space, so checks do not depend on column widths. An empty cell leaves
// no word behind, and a name with a space in it gives two; that is why tests often take the amount
// from the end with back() rather than by a fixed index.
std::vector<std::string> Words(const std::string& line)
{
    std::vector<std::string> words;
    std::istringstream in(line);
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

// An amount as an estimator writes it: two decimals, thousands grouped.
std::string Money(const Decimal& value)
{
    std::string text = value.ToString(2);
    // The sign is taken off before grouping, otherwise it would count as a digit and -123.00 would
    // come out as -,123.00.
    const bool negative = text[0] == '-';
    if (negative)
        text.erase(0, 1);
    const std::size_t dot = text.find('.');
    std::string grouped;
    for (std::size_t i = 0; i < dot; ++i) {
        // A comma goes before a digit when the number of digits left up to the point is a multiple
        // of three. For 1234567.80 the point is at 7, so commas come at i = 1 (6 left) and i = 4
        // (3 left), giving 1,234,567.80. The i > 0 test keeps 123456.00 from starting with a
        // comma. The loop relies on the point that ToString(2) writes.
        if (i > 0 && (dot - i) % 3 == 0)
            grouped += ',';
        grouped += text[i];
    }
    return (negative ? "-" : "") + grouped + text.substr(dot);
}

// Empty text stands for zero, as for an attribute that is not written. Text that is no decimal
// fails the test but the call still returns, because a GoogleTest ASSERT cannot be used in a
// function that returns a value.
Decimal Number(const std::wstring& text)
{
    Decimal value;
    EXPECT_TRUE(text.empty() || Decimal::Parse(text, value)) << tessel::text::ToUtf8(text);
    return value;
}

// This and the two helpers below turn the status that Decimal reports into a test failure, so the
// formulas that follow can be written as nested calls. After a failure they still return a value,
// and the reckoning goes on.
Decimal Times(const Decimal& a, const Decimal& b)
{
    Decimal product;
    EXPECT_TRUE(Decimal::Multiply(a, b, product));
    return product;
}

Decimal Plus(const Decimal& a, const Decimal& b)
{
    Decimal sum;
    EXPECT_TRUE(Decimal::Add(a, b, sum));
    return sum;
}

Decimal Minus(const Decimal& a, const Decimal& b)
{
    Decimal difference;
    EXPECT_TRUE(Decimal::Subtract(a, b, difference));
    return difference;
}

// The neutral start of each product in Value, and what is taken off a coefficient to leave only
// its surplus over 1.
const Decimal kOne = Decimal::FromInteger(1);

// The totals of one layer kind, summed over its whole tree by AddNode. The money fields are sums
// of amounts already rounded to the cent for each item, so they are not rounded again.
struct Bases {
    // The first counts every bill item, the second only those that report a price; unpriced items
    // add nothing to the money fields.
    int items = 0, priced = 0;
    Decimal works, labour, material, machinery, ownerMaterial, ownerEquipment;
    // Kept apart by part because the summary prints the three figures as well as their sum.
    Decimal labourAdjustment, materialAdjustment, machineryAdjustment;
    Decimal Adjustment() const { return Plus(Plus(labourAdjustment, materialAdjustment), machineryAdjustment); }
};

// A project reckoned by hand from what its file holds, the way an estimator checks one:
// each bill item's 合价 = 工程量 × 综合单价 (at the project's two unit-price decimals), its
// parts × the location's coefficients, every row by its formula and rate. Formulas of
// sums and products of codes and numbers only, as the example's are.
class Reckoning {
public:
    // The project comes from the library's factory and is given back through Release, not delete,
    // hence the custom deleter. The constructor reads the layers and finds the tables, but
    // evaluates no formula; rows are reckoned when first asked for. A file with formulas that
    // cannot be computed can therefore still be opened here.
    explicit Reckoning(const std::string& file) : m_project(BILLAPI_NewBillProject(), [](IBillProject* p) { p->Release(); })
    {
        // A constructor cannot use a GoogleTest ASSERT, so a failed open is recorded as a failure
        // and the maps stay empty.
        if (!m_project->Open(tessel::path::FromPosix(file), L"", 0)) {
            ADD_FAILURE() << "cannot open " << file;
            return;
        }
        IBillProjectInfo* info = m_project->GetCommonPart()->GetProjectInfo();
        // Below 2000 m the altitude coefficients are 1 (or not written): the reckoning
        // takes none.
        for (const wchar_t* key : {L"人工海拔调整系数", L"机械海拔调整系数"}) {
            const std::wstring value = info->GetInfo(key, L"");
            EXPECT_TRUE(value.empty() || Number(value) == Number(L"1")) << "the reckoning takes no altitude coefficient";
        }
        // The fallback is "1", which makes the surplus over 1 zero, so a project that sets no
        // coefficient gets no price adjustment.
        const auto coefficient = [info](const wchar_t* key) { return Number(info->GetInfo(key, L"1")); };
        m_buildingLabour = coefficient(L"建筑人工调差系数");
        m_labour = coefficient(L"人工调差系数");
        m_material = coefficient(L"材料调差系数");
        m_machinery = coefficient(L"机械调差系数");
        // Only the exact value 是 switches this on. It then adds the owner-supplied material to the
        // material base of each item, but not to the amount the material adjustment is taken from.
        m_ownerCounted = info->GetInfo(L"甲供材料计入综合单价", L"") == L"是";
        ITableContainer* tables = m_project->GetTableContainer();
        for (unsigned kind : tables->GetItemLayerKinds()) {
            // The category text is the key because formulas use it as the prefix of a base, as in
            // 建筑.人工费. The reference stays valid while further layers are added, since a std::map
            // does not move its elements.
            Bases& bases = m_layers[bpBillItemTypeEnumToText(kind)];
            IItemLayerManager* layer = tables->GetItemLayer(kind);
            // Layers of these three kinds take the building labour coefficient, all others the
            // general one. Material and machinery have one coefficient each for every layer.
            for (int i = 0; i < layer->GetItemCount(); ++i)
                AddNode(*layer->GetItem(i), kind == 0x40 || kind == 0x1000 || kind == 0x2, bases);
            // The map sorts by name, so the project's own order of layers is kept in this list. It
            // also holds only the layers the project really has, which the map does not guarantee
            // once formulas have been looked up.
            m_layerOrder.push_back(bpBillItemTypeEnumToText(kind));
        }
        // Keyed by the table's name in the file, which is the prefix a formula uses to reach a row
        // of another table. The records belong to the project and are valid only while it is open.
        for (unsigned kind : tables->GetCostTableKinds())
            m_tables[tables->GetCostTable(kind)->GetName()] = tables->GetCostTable(kind)->GetRootRecord();
    }

    IBillProject& Project() { return *m_project; }
    // Not const, because operator[] adds an empty layer for an unknown category; such a layer
    // reads as zero throughout.
    const Bases& Layer(const std::wstring& category) { return m_layers[category]; }
    const std::vector<std::wstring>& LayerOrder() const { return m_layerOrder; }

    // 合价 of a priced item: 工程量 × 综合单价 rounded to the cent, the unit price first
    // rounded to two decimals.
    static Decimal ItemAmount(const IBillItem& item)
    {
        // The order of the two roundings decides the cent. With 3 × 10.005 the unit price first
        // becomes 10.01 and the amount 30.03; rounding only the product 30.015 would give 30.02.
        return Times(Number(item.GetQuantityText()), Number(item.GetPriceText(BillPrice::Unit)).Rounded(2)).Rounded(2);
    }

    // Gives the amount of one row and remembers it, so a row that many formulas refer to is
    // reckoned once. It calls itself through Value and Code for each code in the formula. The
    // result is stored only at the end, so the formulas must not lead back to the row they start
    // from.
    Decimal Row(ICostTableRecord* row)
    {
        if (const auto known = m_rows.find(row); known != m_rows.end())
            return known->second;
        const std::wstring formula = row->GetFormula();
        Decimal amount;
        // A row of type -1 or without a formula is a heading or a hand-entered figure: with
        // children it is their sum, such as 100.00 and 50.25 giving 150.25, and without children
        // it is the stored amount.
        if (row->GetRecordType() == -1 || formula.empty()) {
            if (row->GetChildCount() == 0)
                amount = Number(row->GetAmountText()); // entered by hand
            for (int i = 0; i < row->GetChildCount(); ++i)
                if (ICostTableRecord* child = row->GetChild(i))
                    amount = Plus(amount, Row(child));
        } else {
            // With a formula the children are not added, even when there are some: they only break
            // the amount down, and counting them too would double it.
            amount = Value(formula, Table(row));
            // The second value is an expression of its own and is divided by 100, then multiplied.
            // A rate of 9.00 on a base of 200.00 gives 200 × 0.09 = 18.00. A converted row with
            // 1.5 as formula and QT2.2 = 1000 as second value gives 1.5 × 10 = 15.00, so the same
            // product serves both layouts and needs no case for the swap.
            if (!row->GetSecondValue().empty()) {
                Decimal rate;
                EXPECT_TRUE(Decimal::Divide(Value(row->GetSecondValue(), Table(row)), Decimal::FromInteger(100), rate));
                amount = Times(amount, rate);
            }
            // Rounded before it is stored, so other formulas build on the cent amounts a reader
            // sees in the table and not on hidden further digits.
            amount = amount.Rounded(2);
        }
        m_rows[row] = amount;
        return amount;
    }

    // A parameter's value is an expression too. It is evaluated without a table, so a bare row
    // code in it is not found; it can use numbers, table names, layer bases and other parameters.
    // An unknown code fails the test and counts as zero.
    Decimal Parameter(const std::wstring& code)
    {
        IParameter* parameter = m_project->GetCommonPart()->GetParameterTable()->Find(code);
        if (!parameter) {
            ADD_FAILURE() << "no parameter " << tessel::text::ToUtf8(code);
            return Decimal();
        }
        return Value(parameter->GetValue(), nullptr);
    }

private:
    // Walks a node and its sub-nodes, adding into the same totals. The labour choice is made once
    // for the layer and passed down unchanged.
    void AddNode(IItemLayerNode& node, bool building, Bases& bases)
    {
        // Fields 3 and 4 must be 1 because nothing below multiplies by them. A project with other
        // values there would give wrong totals, so the test fails at this line instead of at a
        // puzzling amount later.
        EXPECT_EQ(node.GetNumField(3), 1.0) << "the reckoning takes no node coefficient";
        EXPECT_EQ(node.GetNumField(4), 1.0) << "the reckoning takes no node coefficient";
        for (int i = 0; i < node.GetBillItemCount(); ++i) {
            IBillItem& item = *node.GetBillItem(i);
            ++bases.items;
            if (!item.IsPriced())
                continue;
            ++bases.priced;
            const Decimal quantity = Number(item.GetQuantityText());
            // Each part is quantity × part price, rounded for the item: 3 × 0.335 = 1.005 becomes
            // 1.01. Unlike the unit price in ItemAmount, the part price itself is not rounded
            // first.
            const auto part = [&](BillPrice price) { return Times(quantity, Number(item.GetPriceText(price))).Rounded(2); };
            // Takes the surplus over 1 of a rounded amount: 100.00 at a coefficient of 1.15 gives
            // 15.00, and a coefficient of 1 gives nothing. Rounding happens for each item, so the
            // layer's figure can differ by some cents from the coefficient applied to the total.
            const auto adjustment = [](const Decimal& amount, const Decimal& coefficient) {
                return Times(amount, Minus(coefficient, kOne)).Rounded(2);
            };
            const Decimal labour = part(BillPrice::Labour), material = part(BillPrice::Material);
            const Decimal machinery = part(BillPrice::Machinery), owner = part(BillPrice::OwnerSupplied);
            bases.works = Plus(bases.works, ItemAmount(item));
            bases.labour = Plus(bases.labour, labour);
            // The owner-supplied part goes into the material base only when the project counts it
            // in the unit price. It is also kept in a total of its own either way, since the
            // summary shows that figure separately.
            bases.material = Plus(bases.material, m_ownerCounted ? Plus(material, owner) : material);
            bases.machinery = Plus(bases.machinery, machinery);
            bases.ownerMaterial = Plus(bases.ownerMaterial, owner);
            bases.ownerEquipment = Plus(bases.ownerEquipment, part(BillPrice::OwnerEquipment));
            bases.labourAdjustment =
                Plus(bases.labourAdjustment, adjustment(labour, building ? m_buildingLabour : m_labour));
            bases.materialAdjustment = Plus(bases.materialAdjustment, adjustment(material, m_material));
            bases.machineryAdjustment = Plus(bases.machineryAdjustment, adjustment(machinery, m_machinery));
        }
        for (int i = 0; i < node.GetSubNodeCount(); ++i)
            AddNode(*node.GetSubNode(i), building, bases);
    }

    // Climbs to the root record, which stands for the whole table. Value needs it so that a code
    // in a formula is looked for in the row's own table first.
    ICostTableRecord* Table(ICostTableRecord* row)
    {
        while (row->GetParent())
            row = row->GetParent();
        return row;
    }

    // Searches depth first: a row, then everything below it, then its next sibling. If a code
    // occurs twice in a table, the first in that order wins.
    static ICostTableRecord* Find(ICostTableRecord* parent, const std::wstring& code)
    {
        for (int i = 0; i < parent->GetChildCount(); ++i)
            if (ICostTableRecord* child = parent->GetChild(i)) {
                if (child->GetCode() == code)
                    return child;
                if (ICostTableRecord* found = Find(child, code))
                    return found;
            }
        return nullptr;
    }

    // Resolves one code of a formula in a fixed order: a row of the same table, another table or
    // one of its rows, a layer's base, and last a parameter. The order matters where names
    // coincide, since a row of the own table hides a parameter with the same code.
    Decimal Code(const std::wstring& code, ICostTableRecord* table)
    {
        if (ICostTableRecord* row = table ? Find(table, code) : nullptr)
            return Row(row);
        // Without a point substr takes the whole code, so a table's bare name also matches here
        // and gives the amount of its root row. With a point the rest after it is the row's code
        // in that table.
        const std::size_t dot = code.find(L'.');
        const std::wstring prefix = code.substr(0, dot);
        if (const auto other = m_tables.find(prefix); other != m_tables.end()) {
            if (dot == std::wstring::npos)
                return Row(other->second);
            ICostTableRecord* row = Find(other->second, code.substr(dot + 1));
            // Once the prefix names a table, a missing row is an error and is not looked up
            // further as a base or parameter. It fails the test and counts as zero.
            EXPECT_NE(row, nullptr) << tessel::text::ToUtf8(code);
            return row ? Row(row) : Decimal();
        }
        if (dot != std::wstring::npos) {
            // A prefix that is no layer of the project adds an empty entry, so each of the bases
            // named below is then zero. This lets a formula mention a layer that the project
            // leaves out. The list of layers is not touched, so no summary line is expected for
            // it.
            const Bases& bases = m_layers[prefix];
            const std::wstring base = code.substr(dot + 1);
            const std::map<std::wstring, Decimal> named = {
                {L"分部分项工程费", bases.works},
                {L"人工费", bases.labour},
                {L"材料费", bases.material},
                {L"机械费", bases.machinery},
                {L"直接工程费", Plus(Plus(bases.labour, bases.material), bases.machinery)},
                {L"甲供材料费", bases.ownerMaterial},
                {L"甲供设备费", bases.ownerEquipment},
                {L"人材机价差", bases.Adjustment()},
            };
            if (const auto found = named.find(base); found != named.end())
                return found->second;
        }
        // Whatever is left must be a parameter, including a dotted code whose base is not in the
        // list above; if there is none, Parameter reports the failure.
        return Parameter(code);
    }

    // Sums and differences of products of codes and numbers.
    Decimal Value(const std::wstring& text, ICostTableRecord* table)
    {
        // The splitting below knows only +, - and *. Any of these other signs would silently
        // become part of a code, so their presence is made a failure of its own.
        EXPECT_EQ(text.find_first_of(L"()/%×÷"), std::wstring::npos) << "beyond the reckoning: " << tessel::text::ToUtf8(text);
        Decimal sum;
        std::size_t at = 0;
        bool subtract = false;
        // Each round takes one term up to the next + or -. For 0-12.5 the first term ends at 1 and
        // leaves the sum 0 with subtract set; the second runs from 2 to the end at 6 and gives
        // -12.5; then at is 7 and the loop stops.
        while (at <= text.size()) {
            const std::size_t end = std::min(text.find_first_of(L"+-", at), text.size());
            Decimal product = kOne;
            std::size_t from = at;
            while (from <= end) {
                // Splits the term at *, with the term's end as the limit so that a * in a later
                // term is not taken. For A*B the factors are 0 to 1 and 2 to 3. Each step moves
                // one past the separator, which also ends the loop after the last factor.
                const std::size_t to = std::min(text.find(L'*', from), end);
                const std::wstring factor = text.substr(from, to - from);
                Decimal number;
                // A factor that parses as a number is used as one and is not looked up, so a code
                // made only of digits could not be referred to.
                product = Times(product, Decimal::Parse(factor, number) ? number : Code(factor, table));
                from = to + 1;
            }
            sum = subtract ? Minus(sum, product) : Plus(sum, product);
            // The sign found here belongs to the next term. It has to be read after the sum is
            // updated, or it would apply to the term just finished.
            if (end < text.size())
                subtract = text[end] == L'-';
            at = end + 1;
        }
        return sum;
    }

    // Owns everything the record pointers in m_tables and m_rows refer to. Being a unique_ptr it
    // also makes the class impossible to copy, so two reckonings cannot release the same project.
    std::unique_ptr<IBillProject, void (*)(IBillProject*)> m_project;
    Decimal m_buildingLabour, m_labour, m_material, m_machinery;
    bool m_ownerCounted = false;
    std::map<std::wstring, Bases> m_layers;
    std::vector<std::wstring> m_layerOrder;
    std::map<std::wstring, ICostTableRecord*> m_tables;
    // The amounts already reckoned, by record. They are not refreshed, so the project must not be
    // changed once rows have been asked for.
    std::map<ICostTableRecord*, Decimal> m_rows;
};

// The estimator's names of the example's cost tables and the tables they are.
const std::map<std::string, std::wstring> kTableTitles = {
    {"措施项目（建筑）", L"措施建筑"}, {"措施项目（安装）", L"措施安装"}, {"措施项目（拆除）", L"措施拆除"},
    {"其他项目", L"其他招标"},         {"规费（建筑）", L"规费建筑"},     {"规费（安装）", L"规费安装"},
    {"规费（拆除）", L"规费拆除"},     {"单位工程费用汇总", L"工程费用"},
};

// The amount of every row a summary lists, by its table (the file's name) and code.
std::map<std::pair<std::wstring, std::string>, std::string> SummaryAmounts(const std::string& summary)
{
    std::map<std::pair<std::wstring, std::string>, std::string> amounts;
    std::wstring table;
    // Lines before the heading of the cost tables are skipped, because layers and parameters are
    // indented by two spaces just like table titles and would be taken for them.
    bool inTables = false;
    for (const std::string& line : Lines(summary)) {
        if (line.rfind("费用表：", 0) == 0) {
            inTables = true;
        } else if (!inTables || line.empty() || line.rfind("合计：", 0) == 0) {
            continue;
        } else if (line.rfind("    ", 0) != 0) {
            // The title starts after the two-space indent and ends at the next double space, since
            // a mark can follow it: from "  措施项目（建筑）  未计价" only 措施项目（建筑） is kept. Without a mark
            // it runs to the end of the line.
            const std::string title = line.substr(2, line.find("  ", 2) == std::string::npos ? std::string::npos : line.find("  ", 2) - 2);
            const auto known = kTableTitles.find(title);
            EXPECT_NE(known, kTableTitles.end()) << line;
            // An unknown title sets an empty table name, so its rows do not end up under the table
            // before it.
            table = known == kTableTitles.end() ? std::wstring() : known->second;
        } else if (line.rfind("    序号", 0) != 0) {
            // A row reads as serial, code, name, basis, perhaps a rate, and amount. Only the
            // second word and the last are used, so spaces in the name or a missing rate do no
            // harm, but the serial must be there for the code to be second.
            const std::vector<std::string> words = Words(line);
            EXPECT_GE(words.size(), 3u) << line;
            if (words.size() >= 3)
                amounts[{table, words[1]}] = words.back();
        }
    }
    return amounts;
}

// Checks the rows below a parent, at every depth, against the summary. Each row found is taken out
// of the shown map, so whatever is left after all tables were checked is a row the file does not
// have. This needs codes to be unique within a table, as a second row with the same code would be
// reported as not listed.
void ExpectRows(Reckoning& reckoning, const std::wstring& table, ICostTableRecord* parent,
                std::map<std::pair<std::wstring, std::string>, std::string>& shown)
{
    for (int i = 0; i < parent->GetChildCount(); ++i) {
        ICostTableRecord* row = parent->GetChild(i);
        const std::string code = tessel::text::ToUtf8(row->GetCode());
        const auto found = shown.find({table, code});
        if (found == shown.end()) {
            ADD_FAILURE() << "the summary does not list " << tessel::text::ToUtf8(table) << " " << code;
        } else {
            EXPECT_EQ(found->second, Money(reckoning.Row(row))) << tessel::text::ToUtf8(table) << " " << code;
            shown.erase(found);
        }
        ExpectRows(reckoning, table, row, shown);
    }
}

// Every figure of the summary of a priced project, each against the reckoning of its
// file: the layers' bases, the parameters, every row of every table and the total.
void ExpectSummaryTracesTheFile(const std::string& summary, const std::string& file)
{
    Reckoning reckoning(file);
    // Only the beginning of the status is matched, as the line goes on after it. Together with the
    // next check it makes sure that the amounts below were computed and not just copied from the
    // file.
    EXPECT_NE(summary.find("\n计价：已计价（金额由工程计算服务"), std::string::npos) << summary;
    EXPECT_EQ(summary.find("未重新计算"), std::string::npos) << summary;
    for (const std::wstring& category : reckoning.LayerOrder()) {
        const Bases& b = reckoning.Layer(category);
        // The expected line is built in full and searched with the line feeds around it, so an
        // extra or missing figure fails as well as a wrong one.
        std::string line = "\n  " + tessel::text::ToUtf8(category) + "：清单项目 " + std::to_string(b.items) + " 项，已计价 "
                           + std::to_string(b.priced) + " 项；分部分项工程费 " + Money(b.works) + " 元（人工费 "
                           + Money(b.labour) + "，材料费 " + Money(b.material) + "，机械费 " + Money(b.machinery)
                           + "，甲供材料费 " + Money(b.ownerMaterial) + "，甲供设备费 " + Money(b.ownerEquipment) + "）";
        // The adjustment is expected only when its total is not zero; with all coefficients at 1
        // the line ends after the owner-supplied amounts.
        if (!b.Adjustment().IsZero())
            line += "；人材机价差 " + Money(b.Adjustment()) + " 元（人工价差 " + Money(b.labourAdjustment) + "，材料价差 "
                    + Money(b.materialAdjustment) + "，机械价差 " + Money(b.machineryAdjustment) + "）";
        EXPECT_NE(summary.find(line + "\n"), std::string::npos) << line << "\n" << summary;
    }
    IParameterTable* parameters = reckoning.Project().GetCommonPart()->GetParameterTable();
    for (int i = 0; i < parameters->GetCount(); ++i) {
        IParameter* p = parameters->GetAt(i);
        // The line shows the parameter's expression as written and then what it comes to, so both
        // the text and the reckoned value are checked.
        const std::string line = "  " + tessel::text::ToUtf8(p->GetCode() + L" " + p->GetName() + L" = " + p->GetValue())
                                 + " = " + Money(reckoning.Parameter(p->GetCode())) + "\n";
        EXPECT_NE(summary.find(line), std::string::npos) << line << summary;
    }
    auto shown = SummaryAmounts(summary);
    ITableContainer* tables = reckoning.Project().GetTableContainer();
    Decimal total;
    for (unsigned kind : tables->GetCostTableKinds()) {
        ICostTable* table = tables->GetCostTable(kind);
        ExpectRows(reckoning, table->GetName(), table->GetRootRecord(), shown);
        // The total is the top-level row HJ of the table of kind 0x400. The kind is part of the
        // loop condition, so the loop does not run for other tables. If no such row exists the
        // expected total stays zero.
        for (int i = 0; kind == 0x400 && i < table->GetRootRecord()->GetChildCount(); ++i)
            if (table->GetRootRecord()->GetChild(i)->GetCode() == L"HJ")
                total = reckoning.Row(table->GetRootRecord()->GetChild(i));
    }
    // ExpectRows has removed every row it matched, so this catches rows the summary lists without
    // a counterpart in the file.
    EXPECT_TRUE(shown.empty()) << "rows the file does not hold: " << shown.size();
    EXPECT_NE(summary.find("\n合计：" + Money(total) + " 元\n"), std::string::npos) << summary;
}

TEST_F(InspectCommand, JsonHoldsTheFixture)
{
    const qxtest::ProcessResult run = Inspect({"--json", Fixture("example.xmd")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string expected[] = {
        "\"formatVersion\": 1",
        "\"itemType\": \"招标控制价\"",
        "\"unitPriceDecimals\": 2",
        "{\"key\": \"工程名称\", \"value\": \"某220kV架空线路工程\"}",
        "\"profession\": {\"value\": 0, \"text\": \"线路\"}",
        "\"kind\": 1,",
        "\"category\": \"线路\"",
        "\"code\": \"BT1001\"",
        "\"formula\": \"RGF\", \"second\": \"15\"",
        "\"amount\": 4200",
        "\"feeType\": \"综合单价\"",
        "{\"name\": \"封面\", \"kind\": 2}",
        "{\"code\": \"XLCD\", \"name\": \"线路长度\", \"value\": \"12.5\", \"unit\": \"km\"}",
    };
    for (const std::string& part : expected)
        EXPECT_NE(run.out.find(part), std::string::npos) << part << "\n" << run.out;
    // No item of this fixture is priced, so the key must be missing from the whole output and not
    // just hold zero.
    EXPECT_EQ(run.out.find("\"roundedUnitPrice\""), std::string::npos) << "an unpriced item has no 合价";
}

// A priced item carries its 合价 as the calculation counts it, exactly (the unit price
// rounded to the project's decimals first); one whose numbers are none says why; a
// converted row says its base is the second value.
TEST_F(InspectCommand, JsonCarriesEachItemsAmountAndEachRowsReading)
{
    qxtest::TempDir dir;
    // The items cover a unit price that needs rounding before it is multiplied, an amount with
    // more digits than a double can hold, and a quantity with a decimal comma. In the table QT4.1
    // carries its rate in Formula and its base in Second.
    qxtest::WriteFile(dir.file("items.xmd"),
                      BuildingProject(R"(<BillItem Code="A1" Name="挖土" Unit="m³" Quantity="3" UnitPrice="10.005" OwnerEquipmentPrice="7"/>
<BillItem Code="A2" Name="回填" Unit="m³" Quantity="12345678901234.5" UnitPrice="100.01"/>
<BillItem Code="A3" Name="坏数" Unit="m³" Quantity="1,5" UnitPrice="1"/>)",
                                      R"(<CostTable Kind="16" Name="其他招标">
	<Row Code="QT2.2" Name="专业工程暂估价" Amount="1000"/>
	<Row Code="QT4.1" Name="管理协调" Formula="1.5" Second="QT2.2" BidImport="1"/>
</CostTable>)"));
    const qxtest::ProcessResult run = Inspect({"--json", dir.file("items.xmd")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string expected[] = {
        "\"unitPrice\": 10.005,",
        "\"ownerEquipmentPrice\": 7,",
        "\"roundedUnitPrice\": 10.01,",
        "\"amount\": 30.03",
        // 12345678901234.5 × 100.01 = 1234691346912462.345: every cent, beyond a double.
        "\"amount\": 1234691346912462.35",
        "\"problem\": \"工程量“1,5”不是数\"",
        "\"formula\": \"1.5\", \"second\": \"QT2.2\", \"bidImport\": true, \"baseInSecond\": true}",
    };
    for (const std::string& part : expected)
        EXPECT_NE(run.out.find(part), std::string::npos) << part << "\n" << run.out;
}

TEST_F(InspectCommand, TextShowsTreesIndented)
{
    const qxtest::ProcessResult run = Inspect({Fixture("example.xmd")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // rfind with position 0 can match only at the start, so this asks whether the output begins
    // with the text, without searching the rest.
    EXPECT_EQ(run.out.rfind("工程文件：", 0), 0u) << run.out;
    EXPECT_NE(run.out.find("\n格式版本：1\n"), std::string::npos) << "one punctuation form, no ItemTpye:\n" << run.out;
    EXPECT_NE(run.out.find("工程名称 = 某220kV架空线路工程"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\n  线路\n    编码            名称                    单位          工程量      综合单价            合价\n"
                           "    一 01 基础工程\n"
                           "      BT1001        基础土石方              m³               320\n"),
              std::string::npos)
        << "an unpriced item has no 综合单价 and no 合价:\n" << run.out;
}

// A fee table as an estimator reads it: the columns 序号, 代码, 名称, 计算基础, 费率 (%)
// right-aligned and 金额 (元) to the cent with thousands separators; a table without any
// amount is marked 未计价 and has no amount column; a converted row's base and rate each
// in its column; the estimator's names of the tables; a fee table lists rates only.
TEST_F(InspectCommand, TextShowsFeeTablesInTheEstimatorsColumns)
{
    qxtest::TempDir dir;
    // The stored amounts are chosen so that showing and computing differ: 税金 has a rate of 9.00 on
    // 1234567.8 but stores 0, and 0.00 is expected. 999.995 checks rounding to 1,000.00. Row X has
    // no import mark, so 12 stays the basis and QT2.2 the rate, while the two marked rows are
    // swapped. The amount 123 in the fee table must not appear as a column.
    qxtest::WriteFile(dir.file("amounts.xmd"), R"(<?xml version="1.0" encoding="UTF-8"?>
<BillProject FormatVersion="1">
	<Tables>
		<CostTable Kind="1024" Name="工程费用">
			<Row Code="FBFX" Serial="1" Name="分部分项工程费" Formula="JZFBFX" Amount="1234567.8">
				<Row Code="FBJZ" Serial="1.1" Name="建筑工程" Formula="JZFBFX" Amount="999.995"/>
			</Row>
			<Row Code="TZ" Serial="2" Name="调整" Formula="0-12.5" Amount="-12.5"/>
			<Row Code="SJ" Serial="3" Name="税金" Formula="FBFX" Second="9.00" Amount="0"/>
		</CostTable>
		<CostTable Kind="1" Name="措施建筑">
			<Row Code="CS01" Serial="1" Name="安全文明施工费" Formula="JZZJF" Second="2.60"/>
		</CostTable>
		<CostTable Kind="16" Name="其他招标">
			<Row Code="QT4.1" Serial="4.1" Name="管理协调" Formula="1.5" Second="QT2.2" BidImport="1" Amount="11250"/>
			<Row Code="ZL1" Serial="1.1" Name="暂列" Formula="100" Second="800000" TenderImport="1" Amount="800000"/>
			<Row Code="X" Serial="9" Name="自定" Formula="12" Second="QT2.2" Amount="90"/>
		</CostTable>
		<CostTable Kind="32" Name="其他投标"/>
	</Tables>
	<FeeTables>
		<ReckonTables>
			<ReckonTable ProfessionNumber="1" FeeType="综合单价" Name="建筑取费表">
				<Row Code="G" Serial="5" Name="企业管理费" Formula="D" Second="8" Amount="123"/>
			</ReckonTable>
		</ReckonTables>
	</FeeTables>
</BillProject>
)");
    const qxtest::ProcessResult run = Inspect({dir.file("amounts.xmd")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Each entry is a block of complete lines, spaces included, so the column widths and the
    // indent of the sub-row 1.1 are checked along with the text.
    const std::string expected[] = {
        "  单位工程费用汇总\n"
        "    序号      代码        名称                                计算基础                        费率 (%)         金额 (元)\n"
        "    1         FBFX        分部分项工程费                      JZFBFX                                        1,234,567.80\n"
        "    1.1       FBJZ          建筑工程                          JZFBFX                                            1,000.00\n"
        "    2         TZ          调整                                0-12.5                                              -12.50\n"
        "    3         SJ          税金                                FBFX                                9.00              0.00\n",
        "  措施项目（建筑）  未计价\n"
        "    序号      代码        名称                                计算基础                        费率 (%)\n"
        "    1         CS01        安全文明施工费                      JZZJF                               2.60\n",
        // Both other-items tables: told apart. Converted rows hold the rate as the formula.
        "  其他项目（招标人）\n"
        "    序号      代码        名称                                计算基础                        费率 (%)         金额 (元)\n"
        "    4.1       QT4.1       管理协调                            QT2.2                               1.50         11,250.00\n"
        "    1.1       ZL1         暂列                                800000                            100.00        800,000.00\n"
        "    9         X           自定                                12                                 QT2.2             90.00\n",
        "  其他项目（投标人）  未计价\n",
        "[取费表]\n"
        "  清单项目按综合单价计价，取费表列出单价的构成和费率，不另计金额\n"
        "  建筑取费表（综合单价）\n"
        "    序号      代码        名称                                计算基础                        费率 (%)\n"
        "    5         G           企业管理费                          D                                   8.00\n",
    };
    for (const std::string& part : expected)
        EXPECT_NE(run.out.find(part), std::string::npos) << part << "\n" << run.out;
}

// The priced example as an estimator reads it: every bill item in the columns 编码 … 合价,
// each 合价 that of the file's quantity and unit price, right-aligned under its heading;
// no field of the file's own unless -v asks for them.
TEST_F(InspectCommand, ThePricedExampleShowsItsItemsInTheEstimatorsColumns)
{
    const qxtest::ProcessResult plain = Inspect({kPricedExample});
    ASSERT_EQ(plain.exitCode, 0) << plain.err;
    const std::string heading = LineWith(plain.out, "    编码");
    ASSERT_FALSE(heading.empty()) << plain.out;
    EXPECT_EQ(Words(heading), (std::vector<std::string>{"编码", "名称", "单位", "工程量", "综合单价", "合价"}));
    // The two spaces after the name make sure that it ends there, so a longer name beginning the
    // same way is not picked. The expected amount is 1,260 × 28.60 = 36,036.00.
    const std::string dig = LineWith(plain.out, "挖一般土方  ");
    EXPECT_EQ(Words(dig), (std::vector<std::string>{"BJ1101A11001", "挖一般土方", "m³", "1,260", "28.60", "36,036.00"}))
        << dig;
    EXPECT_EQ(Columns(dig), Columns(heading)) << "the 合价 ends under its heading:\n" << heading << "\n" << dig;

    // Every item's line against the file.
    Reckoning reckoning(kPricedExample);
    ITableContainer* tables = reckoning.Project().GetTableContainer();
    int items = 0;
    for (unsigned kind : tables->GetItemLayerKinds()) {
        // An explicit stack replaces recursion. It visits nodes in another order than the output
        // shows them, which does no harm because each item's line is looked up by its code.
        std::vector<IItemLayerNode*> nodes;
        for (int i = 0; i < tables->GetItemLayer(kind)->GetItemCount(); ++i)
            nodes.push_back(tables->GetItemLayer(kind)->GetItem(i));
        while (!nodes.empty()) {
            IItemLayerNode* node = nodes.back();
            nodes.pop_back();
            for (int i = 0; i < node->GetSubNodeCount(); ++i)
                nodes.push_back(node->GetSubNode(i));
            for (int i = 0; i < node->GetBillItemCount(); ++i, ++items) {
                const IBillItem& item = *node->GetBillItem(i);
                // Spaces on both sides mark the code as a whole cell. Each code must be unique in
                // the output, otherwise the first line with it would be compared with every item
                // that has it.
                const std::string line = LineWith(plain.out, " " + tessel::text::ToUtf8(item.GetCode()) + "  ");
                ASSERT_FALSE(line.empty()) << tessel::text::ToUtf8(item.GetCode());
                const std::vector<std::string> words = Words(line);
                EXPECT_EQ(words.back(), Money(Reckoning::ItemAmount(item))) << line;
                // The unit price is the last word but one, counted from the end so that spaces in
                // a name do not shift it.
                EXPECT_EQ(words[words.size() - 2], Money(Number(item.GetPriceText(BillPrice::Unit)))) << line;
            }
        }
    }
    // A fixed count guards the loop above: if the walk found no items, all its checks would pass
    // without having compared anything.
    EXPECT_EQ(items, 27);

    for (const char* internal : {"bidImport", "ItemTpye", "(quality", "type=", "kind", "unitPrice", "quantity=",
                                 "labourPrice", "=是", "[编辑状态]", "XMLDATA_", "专业 1"})
        EXPECT_EQ(plain.out.find(internal), std::string::npos) << internal;
    // The line feed directly after each title shows that the table has no 未计价 mark.
    for (const char* table : {"\n  措施项目（建筑）\n", "\n  措施项目（安装）\n", "\n  措施项目（拆除）\n", "\n  其他项目\n",
                              "\n  规费（建筑）\n", "\n  单位工程费用汇总\n"})
        EXPECT_NE(plain.out.find(table), std::string::npos) << table;
    EXPECT_EQ(Words(LineWith(plain.out, " QT4.1 ")),
              (std::vector<std::string>{"4.1", "QT4.1", "发包人发包专业工程管理协调", "QT2.2", "1.50", "11,250.00"}));

    const qxtest::ProcessResult verbose = Inspect({"-v", kPricedExample});
    ASSERT_EQ(verbose.exitCode, 0) << verbose.err;
    // With -v the field names and kinds that the plain form must leave out are expected, which
    // also shows that the plain checks above looked for texts that can occur.
    for (const char* internal : {"格式版本：1    ItemTpye: 工程量清单\n", "  (quality: 0 新建)\n", "  建筑  (kind 64)\n",
                                 "unitPrice=28.6  labourPrice=6.2  machineryPrice=16.8  bidImport=是\n",
                                 "formula=1.5  second=QT2.2  bidImport=是\n", "  type=-1  bidImport=是\n",
                                 "  措施项目（建筑）  (措施建筑, kind 1)\n", "[编辑状态] 0\n", "  XMLDATA_报表格式\n"})
        EXPECT_NE(verbose.out.find(internal), std::string::npos) << internal;
}

// The summary of the priced example: every figure traced to the file's items and rows.
TEST_F(InspectCommand, TheSummaryOfThePricedExampleTracesEveryFigure)
{
    const qxtest::ProcessResult run = Inspect({"--summary", kPricedExample});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    ExpectSummaryTracesTheFile(run.out, kPricedExample);
    // The longest basis of the summary table widens its column: the amounts stay in line.
    const std::string heading = LineWith(run.out.substr(run.out.find("\n  单位工程费用汇总\n")), "    序号");
    for (const char* code : {" FBJZ ", " CSAQ ", " HJ "})
        EXPECT_EQ(Columns(LineWith(run.out.substr(run.out.find("\n  单位工程费用汇总\n")), code)), Columns(heading)) << code;
    // Exit code 2 stands for a wrong command line, as for a call without a file; a file that
    // cannot be read gives 1.
    EXPECT_EQ(Inspect({"--summary", "--json", "x.xmd"}).exitCode, 2) << "one form at a time";
}

// --summary computes before it reports: a formula changed by hand gives the amounts the
// calculation gives, not those the file stores; a formula that cannot be computed leaves
// the file's amounts, said so, with every reason on a line of its own. Neither changes
// the file.
TEST_F(InspectCommand, TheSummaryRecomputesOrSaysItShowsTheFilesAmounts)
{
    qxtest::TempDir dir;
    const std::string example = qxtest::ReadFile(kPricedExample);
    // Works on a copy of the example and replaces the first place where each text occurs. A text
    // that is not found fails the test and is skipped, since replace at npos would throw.
    const auto changed = [&](std::vector<std::pair<std::string, std::string>> edits) {
        std::string text = example;
        for (const auto& [from, to] : edits) {
            const std::size_t at = text.find(from);
            EXPECT_NE(at, std::string::npos) << from;
            if (at != std::string::npos)
                text.replace(at, from.size(), to);
        }
        return text;
    };
    // The name is part of the searched text because a formula alone could occur in several rows.
    // The text must match the example exactly, including the order of the attributes.
    const std::string fbfx = R"(Name="分部分项工程费" Formula="FBJZ+FBAZ+FBCC+FBYW")";
    const std::string cs01 = R"(Name="安全文明施工费" Formula="JZZJF")";
    qxtest::WriteFile(dir.file("changed.xmd"), changed({{fbfx, R"(Name="分部分项工程费" Formula="1+1")"}}));
    // Two formulas in two tables are broken, so the output has to list both reasons and not stop
    // at the first.
    qxtest::WriteFile(dir.file("broken.xmd"), changed({{fbfx, R"(Name="分部分项工程费" Formula="XX+1")"},
                                                       {cs01, R"(Name="安全文明施工费" Formula="YY+1")"}}));
    // Read before the runs, so that the comparison at the end shows whether inspect changed a
    // byte.
    const std::string changedBytes = qxtest::ReadFile(dir.file("changed.xmd"));
    const std::string brokenBytes = qxtest::ReadFile(dir.file("broken.xmd"));

    const qxtest::ProcessResult recomputed = Inspect({"--summary", dir.file("changed.xmd")});
    ASSERT_EQ(recomputed.exitCode, 0) << recomputed.err;
    // The reckoning reads the changed file, so every amount that depends on the new formula is
    // checked too, not just the edited row.
    ExpectSummaryTracesTheFile(recomputed.out, dir.file("changed.xmd"));
    EXPECT_EQ(Words(LineWith(recomputed.out, " FBFX ")).back(), "2.00");
    // Used only to read the total stored in the example. The edits change formulas and no stored
    // amounts, so broken.xmd holds the same total.
    Reckoning stored(kPricedExample);
    ICostTableRecord* summary = stored.Project().GetTableContainer()->GetCostTable(0x400)->GetRootRecord();
    std::string fileTotal;
    for (int i = 0; i < summary->GetChildCount(); ++i)
        if (summary->GetChild(i)->GetCode() == L"HJ")
            fileTotal = Money(Number(summary->GetChild(i)->GetAmountText()));
    ASSERT_FALSE(fileTotal.empty());
    // Without this a summary that showed the stored total beside recomputed rows might go
    // unnoticed.
    EXPECT_EQ(recomputed.out.find("合计：" + fileTotal), std::string::npos) << "not the file's total";

    const qxtest::ProcessResult failed = Inspect({"--summary", dir.file("broken.xmd")});
    // A project that cannot be computed is still reported with exit code 0: the reasons are part
    // of the report, not a failure of the command.
    ASSERT_EQ(failed.exitCode, 0) << failed.err;
    // The reasons are expected in the order of the tables, 措施建筑 before 工程费用, each on an indented
    // line directly after the status.
    EXPECT_NE(failed.out.find("\n计价：无法计算（原因如下），下面的金额是文件中保存的金额（未重新计算）\n"
                              "  费用表“措施建筑”中行“CS01（安全文明施工费）”的公式“YY+1”无法计算：引用了不存在的行代码“YY”\n"
                              "  费用表“工程费用”中行“FBFX（分部分项工程费）”的公式“XX+1”无法计算：引用了不存在的行代码“XX”\n"),
              std::string::npos)
        << failed.out;
    EXPECT_EQ(failed.out.find("\\n"), std::string::npos) << "no line break shown as an escape";
    EXPECT_EQ(failed.out.find("计价：已计价"), std::string::npos) << failed.out;
    EXPECT_NE(failed.out.find("\n费用表：文件中保存的金额（未重新计算）\n"), std::string::npos) << failed.out;
    EXPECT_NE(failed.out.find("\n合计：" + fileTotal + " 元，文件中保存的金额（未重新计算）\n"), std::string::npos)
        << failed.out;
    // Every row's amount as the file holds it.
    auto shown = SummaryAmounts(failed.out);
    // Serves here only to open the file and reach its rows. Its Row must not be called, since the
    // codes XX and YY exist nowhere and would fail the test.
    Reckoning broken(dir.file("broken.xmd"));
    ITableContainer* tables = broken.Project().GetTableContainer();
    // A lambda cannot name itself, so it gets itself as the last argument. The return type is
    // written out because it is used in the body before it could be deduced.
    const auto expectStored = [&](const std::wstring& table, ICostTableRecord* parent, const auto& self) -> void {
        for (int i = 0; i < parent->GetChildCount(); ++i) {
            ICostTableRecord* row = parent->GetChild(i);
            const std::pair<std::wstring, std::string> key(table, tessel::text::ToUtf8(row->GetCode()));
            // For a row the summary left out, operator[] gives an empty string, which no amount
            // equals, so a missing row fails here as well.
            EXPECT_EQ(shown[key], Money(Number(row->GetAmountText())))
                << tessel::text::ToUtf8(table + L" " + row->GetCode());
            self(table, row, self);
        }
    };
    for (unsigned kind : tables->GetCostTableKinds())
        expectStored(tables->GetCostTable(kind)->GetName(), tables->GetCostTable(kind)->GetRootRecord(), expectStored);

    EXPECT_EQ(qxtest::ReadFile(dir.file("changed.xmd")), changedBytes) << "inspect never writes the project";
    EXPECT_EQ(qxtest::ReadFile(dir.file("broken.xmd")), brokenBytes) << "inspect never writes the project";
}

// Bill items whose numbers are no decimals: each shows the calculation's reason in place
// of its 合价, and the summary says the project cannot be computed, why, one reason a line.
TEST_F(InspectCommand, AnItemWhoseNumbersAreNoneShowsWhyInPlaceOfItsAmount)
{
    struct Case {
        const char* name;
        const char* attributes;
        const char* reason;
    };
    // Each case spoils one attribute of the second item. The last one has a sound quantity and
    // unit price but a bad labour price, which is enough to stop the item from being priced.
    const Case cases[] = {
        {"not a number", R"(Quantity="NaN" UnitPrice="12")", "工程量“NaN”不是数"},
        {"beyond the range", R"(Quantity="1e400" UnitPrice="12")", "工程量“1e400”不是数"},
        {"hexadecimal", R"(Quantity="2" UnitPrice="0x10")", "综合单价“0x10”不是数"},
        {"decimal comma", R"(Quantity="1,5" UnitPrice="12")", "工程量“1,5”不是数"},
        {"empty unit price", R"(Quantity="2" UnitPrice="")", "综合单价“”不是数"},
        {"a part", R"(Quantity="2" UnitPrice="12" LabourPrice="abc")", "人工费“abc”不是数"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qxtest::TempDir dir;
        qxtest::WriteFile(dir.file("p.xmd"), BuildingProject(R"(<BillItem Code="A1" Name="好项" Unit="m³" Quantity="2" UnitPrice="5"/>
<BillItem Code="A2" Name="坏项" Unit="m³" )" + std::string(c.attributes) + "/>"));
        const qxtest::ProcessResult text = Inspect({dir.file("p.xmd")});
        ASSERT_EQ(text.exitCode, 0) << text.err;
        // The sound item next to the bad one still shows 2 × 5 = 10.00, so one bad item does not
        // affect the other lines of the text form.
        EXPECT_EQ(Words(LineWith(text.out, " A1 ")).back(), "10.00");
        const std::string bad = LineWith(text.out, " A2 ");
        EXPECT_NE(bad.find(std::string("  不能计价：") + c.reason), std::string::npos) << bad;
        const qxtest::ProcessResult summary = Inspect({"--summary", dir.file("p.xmd")});
        ASSERT_EQ(summary.exitCode, 0) << summary.err;
        // One bad item stops its whole layer. The same sentence is expected twice in the summary:
        // as the reason under the status, and in the layer's line where its amounts would
        // otherwise be.
        const std::string line = std::string("项目划分“建筑”中清单项目“A2 坏项”的") + c.reason + "，该项目划分不能计价";
        EXPECT_NE(summary.out.find("\n计价：无法计算（原因如下），下面的金额是文件中保存的金额（未重新计算）\n  " + line + "\n"),
                  std::string::npos)
            << summary.out;
        EXPECT_NE(summary.out.find("\n  建筑：清单项目 2 项；" + line + "\n"), std::string::npos) << summary.out;
    }
}

// A layer whose items can each be counted but whose sums leave the range of numbers
// cannot be priced either: never a layer that counts 0 in a project said to be computed.
TEST_F(InspectCommand, ALayerBeyondTheRangeOfNumbersIsNoLayerOfZero)
{
    qxtest::TempDir dir;
    // Two equal parts close to the limit with quantity 1: either can be held alone, but their sum
    // is twice as large and cannot. The reason therefore names the layer, not an item.
    qxtest::WriteFile(dir.file("big.xmd"), BuildingProject(R"(<BillItem Code="A1" Name="大项" Unit="项" Quantity="1" UnitPrice="1" )"
                                                           R"(LabourPrice="60000000000000000000000000" MaterialPrice="60000000000000000000000000"/>)"));
    const qxtest::ProcessResult run = Inspect({"--summary", dir.file("big.xmd")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("\n计价：无法计算（原因如下），下面的金额是文件中保存的金额（未重新计算）\n"
                           "  项目划分“建筑”的金额之和超出数值范围，该项目划分不能计价\n"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("\n  建筑：清单项目 1 项；项目划分“建筑”的金额之和超出数值范围，该项目划分不能计价\n"),
              std::string::npos)
        << run.out;
}

// One odd item, a very long name or one deep in the tree, pushes on its own line only:
// the other items stay in their columns, and no line grows past what it holds.
TEST_F(InspectCommand, ALongOrDeepItemPushesOnlyItsOwnLine)
{
    std::string deep, close;
    // Opening and closing tags grow side by side, so the 40 levels stay balanced and the item sits
    // in the innermost one.
    for (int i = 0; i < 40; ++i) {
        deep += "<LayerNode Code=\"D" + std::to_string(i) + "\" Name=\"层\">";
        close += "</LayerNode>";
    }
    deep += R"(<BillItem Code="DEEP" Name="深项" Unit="m" Quantity="1" UnitPrice="3"/>)" + close;
    qxtest::TempDir dir;
    qxtest::WriteFile(dir.file("odd.xmd"),
                      BuildingProject(R"(<BillItem Code="A1" Name="平常" Unit="m" Quantity="2" UnitPrice="5"/>
<BillItem Code="LONG" Name=")" + std::string(300, 'x') + R"(" Unit="m" Quantity="1" UnitPrice="7"/>)" + deep));
    const qxtest::ProcessResult run = Inspect({dir.file("odd.xmd")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string heading = LineWith(run.out, "    编码");
    // The ordinary item must still end under the heading, which would fail if the long name or the
    // deep indent had widened the columns for all lines.
    EXPECT_EQ(Columns(LineWith(run.out, " A1 ")), Columns(heading)) << run.out;
    for (const char* code : {" LONG ", " DEEP "}) {
        const std::string line = LineWith(run.out, code);
        EXPECT_EQ(Words(line).back(), std::string(code) == " LONG " ? "7.00" : "3.00") << line;
        // The name alone takes 300 columns, so 500 leaves room for the other cells but not for
        // padding that grows with both odd items.
        EXPECT_LT(Columns(line), 500u) << line;
    }
}

TEST_F(InspectCommand, MissingOrMalformedFilesFailWithOneLine)
{
    qxtest::TempDir dir;
    qxtest::WriteFile(dir.file("bad.xmd"), "<BillProject><oops></BillProject>");
    // The first file exists but its oops element is not closed; the second was never written. Both
    // must fail in the same way.
    for (const std::string& file : {dir.file("bad.xmd"), dir.file("none.xmd")}) {
        const qxtest::ProcessResult run = Inspect({file});
        EXPECT_EQ(run.exitCode, 1) << run.err;
        // Nothing may reach the standard output before the failure, so that a reader of it does
        // not take half a report for a whole one.
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_EQ(run.err.rfind("qxhost: ", 0), 0u) << run.err;
    }
    EXPECT_EQ(Inspect({}).exitCode, 2);
}

} // namespace
