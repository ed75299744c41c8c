// A row's texts read and its amount written in UTF-8 answer what the wide interface
// answers, for each class of row.

#include "VemoTestUtil.h"

#include "tessel/Utf8.h"
#include "vemo/CostRowText.h"
#include "vemo/model/CostTable.h"
#include "vemo/model/Enums.h"
#include "vemo/model/FeeTables.h"
#include "vemo/model/TableContainer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace VemoProjectLib;

namespace {

using tessel::text::ToUtf8;

// Reads one row both ways and compares them field by field: the UTF-8 texts filled by a single
// ReadCostRowText call against the wide getters converted with ToUtf8. The label what tells which
// class of row failed, since all callers fail on the same lines here.
void ExpectTextsAsTheInterfaceReadsThem(const ICostTableRecord& record, const char* what)
{
    vemo::CostRowText text;
    // A failed ASSERT leaves only this helper; the calling test goes on to its next class of row.
    ASSERT_TRUE(vemo::ReadCostRowText(record, text)) << what;
    EXPECT_EQ(text.code, ToUtf8(record.GetCode())) << what;
    EXPECT_EQ(text.formula, ToUtf8(record.GetFormula())) << what;
    EXPECT_EQ(text.second, ToUtf8(record.GetSecondValue())) << what;
    EXPECT_EQ(text.third, ToUtf8(record.GetThirdValue())) << what;
    EXPECT_EQ(text.amount, ToUtf8(record.GetAmountText())) << what;
}

TEST(CostRowText, ReadsEachClassOfRowAsItsWideTextsAndAbsentTextsAsEmpty)
{
    vemotest::ProjectPtr project = vemotest::NewProject();
    ICostTableRecord* table = project->GetTableContainer()->AddCostTable(kCostMeasureInstall)->GetRootRecord();
    table->SetCode(L"表");
    ICostTableRecord* row = table->InsertChild(0);
    row->SetCode(L"安全文明施工费");
    row->SetFormula(L" RGF+JXF\u3000");
    row->SetSecondValue(L"2.5");
    row->SetThirdValue(L"不可竞争");
    row->SetAmountText(L"1234.56");
    // No text is set on this row, so it stands for absent texts, while feeRow below has a second
    // value that was set, but to an empty string.
    ICostTableRecord* bare = table->InsertChild(1);
    IReckonTable* fees = project->GetFeeTableContainer()->GetFeeTables()->AddTable();
    fees->GetRootRecord()->SetFormula(L"A+B");
    ICostTableRecord* feeRow = fees->GetRootRecord()->InsertChild(0);
    feeRow->SetCode(L"GF");
    feeRow->SetSecondValue(L"");

    ExpectTextsAsTheInterfaceReadsThem(*row, "a row");
    ExpectTextsAsTheInterfaceReadsThem(*table, "a cost table");
    ExpectTextsAsTheInterfaceReadsThem(*fees->GetRootRecord(), "a fee table");
    ExpectTextsAsTheInterfaceReadsThem(*feeRow, "a fee table's row");
    vemo::CostRowText text;
    ASSERT_TRUE(vemo::ReadCostRowText(*bare, text));
    EXPECT_TRUE(text.code.empty() && text.formula.empty() && text.second.empty() && text.third.empty() &&
                text.amount.empty());
    // A text set again is read as it now is.
    row->SetFormula(L"RGF");
    // The same object is filled again after it held the bare row's empty texts, so a field left
    // over from an earlier read, or a formula remembered from before SetFormula, would show here.
    ASSERT_TRUE(vemo::ReadCostRowText(*row, text));
    EXPECT_EQ(text.formula, "RGF");
}

TEST(CostRowText, AnAmountSetInUtf8IsStoredAsSetAmountTextStoresIt)
{
    vemotest::ProjectPtr project = vemotest::NewProject();
    ICostTableRecord* table = project->GetTableContainer()->AddCostTable(kCostSummary)->GetRootRecord();
    ICostTableRecord* utf8 = table->InsertChild(0);
    ICostTableRecord* wide = table->InsertChild(1);
    // Longer and shorter than the text before, an empty one, and texts no file may hold
    // as they are (a control character, a character beyond the ASCII range).
    const std::vector<std::string> amounts = {"0", "-10861002.62", "12", "", "1\x01", "12\xC2\xB7" "5", "99999999999999.999999"};
    // Both rows take the amounts in the same order, so each one replaces the same previous text in
    // both. Going from "-10861002.62" to "12" shortens the stored text; going from "" to "1\x01"
    // lengthens it from nothing.
    for (const std::string& amount : amounts) {
        vemo::SetCostRowAmount(*utf8, amount);
        wide->SetAmountText(tessel::text::FromUtf8(amount));
        EXPECT_EQ(utf8->GetAmountText(), wide->GetAmountText()) << amount;
        EXPECT_DOUBLE_EQ(utf8->GetAmount(), wide->GetAmount()) << amount;
        // Reading both rows back in UTF-8 closes the circle: the way an amount was written must
        // not show in either reading.
        vemo::CostRowText a, b;
        ASSERT_TRUE(vemo::ReadCostRowText(*utf8, a));
        ASSERT_TRUE(vemo::ReadCostRowText(*wide, b));
        EXPECT_EQ(a.amount, b.amount) << amount;
    }
    vemo::SetCostRowAmount(*table, "5");
    EXPECT_EQ(table->GetAmountText(), L"5") << "a table is a row too";
}

} // namespace
