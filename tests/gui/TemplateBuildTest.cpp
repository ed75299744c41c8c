#include "GuiTest.h"
#include "TestEnv.h"
#include "corvid/GuiEnvironment.h"
#include "rcp/widgets/AutoUICreate.h"
#include "rcp/widgets/Button.h"
#include "rcp/widgets/Combo.h"
#include "rcp/widgets/Label.h"
#include "rcp/widgets/ProgressBar.h"
#include "rcp/widgets/Text.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QPushButton>

#include <string>
#include <vector>

namespace {

using namespace rcp::widgets;
using qxtest::WidgetOf;

struct Row {
    int id;
    const wchar_t* cls;  // template class
    const wchar_t* text;
    int x, y, w, h;      // dialog units
    unsigned style;
};

struct Table {
    int templateId;
    int cx, cy;
    std::vector<Row> rows;
};

// The controls of the module's ten templates, as the pages' tables give them.
const std::vector<Table>& Tables()
{
    static const std::vector<Table> tables = {
        {121, 354, 156, {
            {-1, L"STATIC", L"招标方", 33, 11, 36, 11, 0x50020000},
            {-1, L"BUTTON", L"", 65, 16, 249, 1, 0x50000007},
            {1020, L"BUTTON", L"新建工程量清单", 59, 25, 103, 12, 0x50010009},
            {1023, L"BUTTON", L"新建招标控制价", 59, 44, 92, 12, 0x50010009},
            {1021, L"BUTTON", L"导入工程量清单新建招标控制价", 169, 44, 156, 12, 0x50010009},
            {-1, L"STATIC", L"投标方", 33, 60, 36, 11, 0x50020000},
            {-1, L"BUTTON", L"", 65, 65, 249, 1, 0x50000007},
            {1022, L"BUTTON", L"新建投标报价", 59, 73, 91, 12, 0x50010009},
            {1024, L"BUTTON", L"导入工程量清单新建投标报价", 169, 73, 156, 12, 0x50010009},
            {1028, L"BUTTON", L"请导入工程量清单文件", 11, 98, 321, 37, 0x40000007},
            {1025, L"EDIT", L"", 33, 114, 218, 14, 0x40000800},
            {1026, L"BUTTON", L"浏览(&B)...", 263, 114, 57, 14, 0x50010000}}},
        {222, 354, 156, {
            {-1, L"STATIC", L"招标方", 34, 6, 36, 11, 0x50020000},
            {-1, L"BUTTON", L"", 65, 11, 249, 1, 0x50000007},
            {1020, L"BUTTON", L"新建工程量清单", 65, 16, 103, 12, 0x50010009},
            {1023, L"BUTTON", L"新建招标控制价", 65, 41, 92, 12, 0x50010009},
            {1021, L"BUTTON", L"导入工程量清单新建招标控制价", 65, 66, 156, 12, 0x50010009},
            {1028, L"BUTTON", L"请导入工程量清单文件", 11, 87, 321, 37, 0x40000007},
            {1025, L"EDIT", L"", 33, 103, 218, 14, 0x40000800},
            {1026, L"BUTTON", L"浏览(&B)...", 263, 103, 57, 14, 0x50010000}}},
        {333, 354, 156, {
            {-1, L"STATIC", L"投标方", 34, 11, 36, 11, 0x50020000},
            {-1, L"BUTTON", L"", 65, 16, 249, 1, 0x50000007},
            {1022, L"BUTTON", L"新建投标报价", 58, 23, 91, 12, 0x50010009},
            {1024, L"BUTTON", L"导入工程量清单新建投标报价", 57, 48, 156, 12, 0x50010009},
            {1028, L"BUTTON", L"请导入工程量清单文件", 11, 74, 321, 42, 0x40000007},
            {1025, L"EDIT", L"", 33, 92, 218, 14, 0x40000800},
            {1026, L"BUTTON", L"浏览(&B)...", 263, 92, 57, 14, 0x50010000}}},
        {220, 355, 139, {
            {1006, L"STATIC", L"组价方式：", 0, 14, 51, 12, 0x50020202},
            {1044, L"COMBOBOX", L"", 55, 11, 89, 86, 0x50210003},
            {-1, L"STATIC", L"项目划分：", 186, 14, 48, 12, 0x50000202},
            {1037, L"COMBOBOX", L"", 241, 11, 89, 81, 0x50210003},
            {-1, L"STATIC", L"工程性质：", 0, 38, 51, 12, 0x50000202},
            {1042, L"COMBOBOX", L"", 55, 35, 89, 89, 0x50210003},
            {-1, L"STATIC", L"地区类型：", 186, 38, 48, 12, 0x50000202},
            {1039, L"COMBOBOX", L"", 241, 35, 89, 86, 0x50210003},
            {-1, L"STATIC", L"电压等级：", 0, 62, 51, 12, 0x50000202},
            {1038, L"COMBOBOX", L"", 55, 59, 89, 89, 0x50210003},
            {-1, L"STATIC", L"工程所在地：", 169, 62, 65, 12, 0x50000202},
            {1045, L"COMBOBOX", L"", 241, 59, 89, 86, 0x50210003},
            {1062, L"STATIC", L"甲供材料计入综合单价：", 0, 81, 51, 20, 0x50020002},
            {1041, L"COMBOBOX", L"", 55, 83, 89, 52, 0x50210003},
            {1015, L"STATIC", L"计税方式：", 169, 86, 65, 12, 0x50000202},
            {1046, L"COMBOBOX", L"", 241, 83, 89, 52, 0x50210003},
            {1012, L"STATIC", L"海拔高度：", 0, 110, 51, 12, 0x50020202},
            {1065, L"COMBOBOX", L"", 55, 107, 89, 89, 0x50210003}}},
        {334, 356, 139, {
            {1006, L"STATIC", L"组价方式：", 0, 14, 51, 12, 0x50020202},
            {1044, L"COMBOBOX", L"", 55, 11, 90, 86, 0x50210003},
            {-1, L"STATIC", L"项目划分：", 188, 14, 45, 12, 0x50000202},
            {1037, L"COMBOBOX", L"", 240, 11, 90, 81, 0x50210003},
            {-1, L"STATIC", L"电压等级：", 0, 38, 51, 12, 0x50000202},
            {1038, L"COMBOBOX", L"", 55, 35, 90, 89, 0x50210003},
            {-1, L"STATIC", L"地区类型：", 188, 38, 45, 12, 0x50000202},
            {1039, L"COMBOBOX", L"", 240, 35, 90, 86, 0x50210003},
            {1062, L"STATIC", L"甲供材料计入综合单价：", 0, 56, 51, 20, 0x50020002},
            {1041, L"COMBOBOX", L"", 55, 58, 90, 52, 0x50210003},
            {-1, L"STATIC", L"工程所在地：", 176, 61, 57, 12, 0x50000202},
            {1045, L"COMBOBOX", L"", 240, 58, 90, 86, 0x50210003},
            {-1, L"STATIC", L"工程性质：", 0, 82, 51, 12, 0x40000202},
            {1042, L"COMBOBOX", L"", 55, 79, 90, 89, 0x40210003},
            {1015, L"STATIC", L"计税方式：", 176, 82, 57, 12, 0x50000202},
            {1046, L"COMBOBOX", L"", 240, 79, 90, 52, 0x50210003}}},
        {219, 354, 138, {
            {1014, L"STATIC", L"组价方式：", 4, 24, 68, 12, 0x50000202},
            {1072, L"COMBOBOX", L"", 76, 21, 96, 86, 0x50210003},
            {-1, L"STATIC", L"项目划分：", 178, 24, 68, 12, 0x50000202},
            {1063, L"COMBOBOX", L"", 250, 21, 96, 89, 0x50210003},
            {-1, L"STATIC", L"电压等级：", 4, 46, 68, 12, 0x50000202},
            {1064, L"COMBOBOX", L"", 76, 43, 96, 86, 0x50210003},
            {-1, L"STATIC", L"工程所在地：", 178, 46, 68, 12, 0x50000202},
            {1045, L"COMBOBOX", L"", 250, 43, 96, 86, 0x50210003},
            {1012, L"STATIC", L"海拔高度：", 4, 68, 68, 12, 0x50000202},
            {1065, L"COMBOBOX", L"", 76, 65, 96, 52, 0x50210003},
            {1070, L"STATIC", L"甲供材料计入综合单价：", 194, 63, 52, 20, 0x50000002},
            {1067, L"COMBOBOX", L"", 250, 65, 96, 52, 0x50210003},
            {1068, L"STATIC", L"甲供材料税金计取：", 178, 90, 68, 12, 0x40000202},
            {1066, L"COMBOBOX", L"", 250, 87, 96, 52, 0x40210003},
            {1015, L"STATIC", L"计税方式：", 4, 90, 68, 12, 0x50000202},
            {1046, L"COMBOBOX", L"", 76, 87, 96, 89, 0x50210003},
            {1049, L"STATIC", L"", 9, 108, 18, 16, 0x50020000},
            {-1, L"STATIC", L"注：新建完成后，“项目划分”、“组价方式”选项不可再次编辑。", 33, 111, 309, 20, 0x50000000},
            {-1, L"STATIC", L"清单规范：", 4, 124, 68, 13, 0x40000002},
            {1071, L"COMBOBOX", L"", 76, 122, 96, 52, 0x40210003}}},
        {224, 355, 139, {
            {1006, L"STATIC", L"组价方式：", 1, 11, 62, 12, 0x50020202},
            {1044, L"COMBOBOX", L"", 66, 8, 74, 86, 0x50210003},
            {-1, L"STATIC", L"电厂类型：", 165, 11, 69, 12, 0x50020202},
            {1037, L"COMBOBOX", L"", 238, 8, 92, 81, 0x50210003},
            {-1, L"STATIC", L"本期单台容量：", 1, 31, 62, 12, 0x50020202},
            {1050, L"COMBOBOX", L"", 66, 28, 74, 89, 0x50210003},
            {-1, L"STATIC", L"MW", 143, 31, 18, 12, 0x50020200},
            {-1, L"STATIC", L"本期台数：", 165, 31, 69, 12, 0x50020202},
            {1051, L"COMBOBOX", L"", 238, 28, 92, 89, 0x50210002},
            {-1, L"STATIC", L"台", 333, 31, 14, 12, 0x50020200},
            {-1, L"STATIC", L"本期容量：", 1, 51, 62, 12, 0x50020202},
            {1052, L"COMBOBOX", L"", 66, 48, 74, 89, 0x50210002},
            {-1, L"STATIC", L"MW", 143, 51, 18, 12, 0x50020200},
            {-1, L"STATIC", L"冷却方式：", 165, 51, 69, 12, 0x50020202},
            {1053, L"COMBOBOX", L"", 238, 48, 92, 86, 0x50210003},
            {-1, L"STATIC", L"工程性质：", 1, 71, 62, 12, 0x50020202},
            {1042, L"COMBOBOX", L"", 66, 68, 74, 89, 0x50210003},
            {-1, L"STATIC", L"地区类型：", 165, 71, 69, 12, 0x50020202},
            {1039, L"COMBOBOX", L"", 238, 68, 92, 86, 0x50210003},
            {1012, L"STATIC", L"海拔高度：", 1, 91, 62, 12, 0x50020202},
            {1065, L"COMBOBOX", L"", 66, 88, 74, 89, 0x50210003},
            {-1, L"STATIC", L"工程所在地：", 165, 91, 69, 12, 0x50020202},
            {1045, L"COMBOBOX", L"", 238, 88, 92, 86, 0x50210003},
            {1062, L"STATIC", L"甲供材料计入综合单价：", 11, 106, 52, 20, 0x50020002},
            {1041, L"COMBOBOX", L"", 66, 108, 74, 52, 0x50210003},
            {1015, L"STATIC", L"计税方式：", 165, 111, 69, 12, 0x50020202},
            {1046, L"COMBOBOX", L"", 238, 108, 92, 52, 0x50210003}}},
        {221, 354, 177, {
            {1016, L"STATIC", L"", 117, 8, 226, 25, 0x40000000},
            {1002, L"EDIT", L"", 117, 38, 220, 134, 0x40810884},
            {1017, L"STATIC", L"", 0, 0, 107, 172, 0x50000007}}},
        {253, 206, 33, {
            {1061, L"STATIC", L"进度...", 7, 4, 192, 9, 0x50020000},
            {1081, L"msctls_progress32", L"", 7, 16, 192, 12, 0x50800000}}},
        {125, 177, 87, {
            {1030, L"EDIT", L"", 10, 41, 156, 16, 0x508100A0},
            {1, L"BUTTON", L"确定", 62, 66, 50, 14, 0x50010001},
            {2, L"BUTTON", L"取消", 116, 66, 50, 14, 0x50010000}}},
    };
    return tables;
}

bool HasHandleClass(const tessel::share_ptr<Control>& control, const Row& row)
{
    std::wstring cls = row.cls;
    if (cls == L"STATIC")
        return tessel::dynamic_share_cast<Label>(control) != nullptr;
    if (cls == L"EDIT")
        return tessel::dynamic_share_cast<Text>(control) != nullptr;
    if (cls == L"COMBOBOX")
        return tessel::dynamic_share_cast<Combo>(control) != nullptr;
    if (cls == L"msctls_progress32")
        return tessel::dynamic_share_cast<ProgressBar>(control) != nullptr;
    bool groupBox = (row.style & 0xF) == 7;
    bool isButton = tessel::dynamic_share_cast<Button>(control) != nullptr;
    return groupBox ? !isButton : isButton;
}

class TemplateBuild : public qxtest::GuiTest {};

TEST_F(TemplateBuild, EveryTemplateBuildsWithTheClassTextVisibilityAndGeometryOfItsTable)
{
    for (const Table& table : Tables()) {
        SCOPED_TRACE("template " + std::to_string(table.templateId));
        qxtest::CompositeHost host;
        AutoUICreate ui;
        ASSERT_TRUE(ui.createView(host.composite.get(), Module(), table.templateId));
        EXPECT_EQ(ui.getTemplateSize(), (Size{corvid::MulDiv(table.cx, 6, 4), corvid::MulDiv(table.cy, 13, 8)}));
        const auto& controls = ui.getControls();
        ASSERT_EQ(controls.size(), table.rows.size());
        for (std::size_t i = 0; i < controls.size(); ++i) {
            const Row& row = table.rows[i];
            const auto& control = controls[i];
            SCOPED_TRACE("control " + std::to_string(row.id) + " at " + std::to_string(i));
            QWidget* widget = WidgetOf(control);
            ASSERT_NE(widget, nullptr);
            EXPECT_EQ(control->getId(), row.id);
            EXPECT_TRUE(HasHandleClass(control, row));
            EXPECT_EQ(widget->property("qx.class").toString().toStdWString(), row.cls);
            EXPECT_EQ(widget->property("qx.style").toUInt(), row.style);
            EXPECT_EQ(control->getText(), row.text);
            EXPECT_EQ(control->getVisible(), (row.style & 0x10000000u) != 0);
            EXPECT_TRUE(control->getEnabled());
            Rect bounds = control->getBounds();
            EXPECT_EQ(bounds.x, corvid::MulDiv(row.x, 6, 4));
            EXPECT_EQ(bounds.y, corvid::MulDiv(row.y, 13, 8));
            EXPECT_EQ(bounds.width, corvid::MulDiv(row.w, 6, 4));
            if (std::wstring(row.cls) == L"COMBOBOX") {
                // The template height is the open list's; the field keeps its natural height.
                EXPECT_LT(bounds.height, corvid::MulDiv(row.h, 13, 8));
                EXPECT_GE(bounds.height, 18);
            } else {
                EXPECT_EQ(bounds.height, corvid::MulDiv(row.h, 13, 8));
            }
            if (row.id != -1) {
                EXPECT_EQ(ui.findWidgetById(row.id), control);
            }
        }
    }
}

TEST_F(TemplateBuild, TemplateDetailsReachTheWidgets)
{
    qxtest::CompositeHost host;
    AutoUICreate keyInfo;
    ASSERT_TRUE(keyInfo.createView(host.composite.get(), Module(), 220));
    auto owner = keyInfo.findWidget<Combo>(1041);
    ASSERT_TRUE(owner);
    EXPECT_EQ(owner->getItems(), std::vector<std::wstring>{L"是"});  // the template's init data
    EXPECT_EQ(owner->getText(), L"");                                  // added, not selected
    EXPECT_TRUE(owner->isDropDownList());

    AutoUICreate password;
    ASSERT_TRUE(password.createView(host.composite.get(), Module(), 125));
    auto edit = password.findWidget<Text>(1030);
    ASSERT_TRUE(edit);
    EXPECT_TRUE(edit->isPassword());
    auto ok = qobject_cast<QPushButton*>(WidgetOf(password.findWidgetById(1)));
    ASSERT_NE(ok, nullptr);
    EXPECT_TRUE(ok->isDefault());

    AutoUICreate finish;
    ASSERT_TRUE(finish.createView(host.composite.get(), Module(), 221));
    auto summary = finish.findWidget<Text>(1002);
    ASSERT_TRUE(summary);
    EXPECT_TRUE(summary->isMultiLine());
    EXPECT_FALSE(summary->getEditable());
}

TEST_F(TemplateBuild, RadioGroupsFollowWsGroupRuns)
{
    // In 121 the static "投标方" carries WS_GROUP: the tender and the bid radios form two
    // groups, as the Windows dialog manager groups them.
    qxtest::CompositeHost host;
    AutoUICreate ui;
    ASSERT_TRUE(ui.createView(host.composite.get(), Module(), 121));
    auto radio = [&](int id) { return ui.findWidget<Button>(id); };
    auto click = [&](int id) { qobject_cast<QAbstractButton*>(WidgetOf(radio(id)))->click(); };
    click(1020);
    click(1023);
    EXPECT_FALSE(radio(1020)->getSelection());
    EXPECT_TRUE(radio(1023)->getSelection());
    click(1022);
    EXPECT_TRUE(radio(1022)->getSelection());
    EXPECT_TRUE(radio(1023)->getSelection());
    click(1024);
    EXPECT_FALSE(radio(1022)->getSelection());
    radio(1024)->setSelection(false);  // an exclusive radio can still be cleared
    EXPECT_FALSE(radio(1024)->getSelection());
}

TEST_F(TemplateBuild, UnknownTemplateAnswersFalseAndLogsTheId)
{
    qxtest::LogCapture log;
    qxtest::CompositeHost host;
    AutoUICreate ui;
    EXPECT_FALSE(ui.createView(host.composite.get(), Module(), 4711));
    EXPECT_FALSE(ui.createView(host.composite.get(), nullptr, 121));
    EXPECT_FALSE(ui.createView(nullptr, Module(), 121));
    EXPECT_TRUE(ui.getControls().empty());
    EXPECT_EQ(ui.findWidgetById(1020), nullptr);
    auto lines = log.messages(L"AutoUICreate");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NE(lines[0].find(L"4711"), std::wstring::npos);
    EXPECT_NE(lines[0].find(L"qxbillnewtbproject"), std::wstring::npos);
}

TEST_F(TemplateBuild, FindWidgetByIdOfAnUnknownOrUnnamedIdIsNull)
{
    qxtest::CompositeHost host;
    AutoUICreate ui;
    ASSERT_TRUE(ui.createView(host.composite.get(), Module(), 253));
    EXPECT_EQ(ui.findWidgetById(9999), nullptr);
    EXPECT_EQ(ui.findWidgetById(-1), nullptr);
    EXPECT_EQ(ui.findWidget<Combo>(1061), nullptr);  // wrong class
    EXPECT_NE(ui.findWidget<ProgressBar>(1081), nullptr);
}

TEST_F(TemplateBuild, TemplateControlsUseTheDialogFontAndRenderChinese)
{
    qxtest::CompositeHost host;
    AutoUICreate ui;
    ASSERT_TRUE(ui.createView(host.composite.get(), Module(), 121));
    QWidget* label = WidgetOf(ui.getControls().front());
    QFontInfo info(label->font());
    EXPECT_EQ(info.family(), QStringLiteral("WenQuanYi Micro Hei"));
    EXPECT_TRUE(QFontMetrics(label->font()).inFontUcs4(U'招'));
}

} // namespace
