#include "templates/TemplateKinds.h"

#include <algorithm>
#include <array>

namespace {

constexpr std::array<TemplateKind, 13> ItemLayerKinds{{
    {0x1, L"线路", L"线路项目划分模板"},
    {0x2, L"余物清理建筑", L"余物清理建筑项目划分模板"},
    {0x4, L"余物清理安装", L"余物清理安装项目划分模板"},
    {0x8, L"余物清理", L"余物清理项目划分模板"},
    {0x20, L"措施二拆除", L"措施二拆除项目划分模板"},
    {0x40, L"建筑", L"建筑项目划分模板"},
    {0x80, L"措施二线路", L"措施二线路项目划分模板"},
    {0x100, L"安装", L"安装项目划分模板"},
    {0x200, L"拆除", L"拆除项目划分模板"},
    {0x1000, L"措施二建筑", L"措施二建筑项目划分模板"},
    {0x2000, L"其他计日工", L"其他计日工项目划分模板"},
    {0x8000, L"措施二安装", L"措施二安装项目划分模板"},
    {0x10000, L"组合件", L"组合件项目划分模板"},
}};

// The 措施 and 其他 kinds fill cost tables although their names end in "项目划分模板",
// and 0x400 doubles "费用": these are the names the product's settings use.
constexpr std::array<TemplateKind, 18> CostKinds{{
    {0x1, L"措施建筑", L"措施建筑项目划分模板"},
    {0x2, L"措施安装", L"措施安装项目划分模板"},
    {0x4, L"措施线路", L"措施线路项目划分模板"},
    {0x8, L"措施拆除", L"措施拆除项目划分模板"},
    {0x10, L"其他招标", L"其他招标项目划分模板"},
    {0x20, L"其他投标", L"其他投标项目划分模板"},
    {0x40, L"规费建筑", L"规费建筑费用模板"},
    {0x80, L"规费安装", L"规费安装费用模板"},
    {0x100, L"规费线路", L"规费线路费用模板"},
    {0x200, L"规费拆除", L"规费拆除费用模板"},
    {0x400, L"工程费用", L"工程费用费用模板"},
    {0x4000, L"辅助费用", L"辅助费用模板"},
    {0x8000, L"其他费用", L"其他费用模板"},
    {0x10000, L"场地征用费", L"场地征用费模板"},
    {0x20000, L"总算表", L"总算表模板"},
    {0x100000, L"编制期价差建筑", L"编制期价差建筑费用模板"},
    {0x200000, L"编制期价差安装", L"编制期价差安装费用模板"},
    {0x400000, L"编制期价差线路", L"编制期价差线路费用模板"},
}};

template <std::size_t N>
constexpr bool SingleBitsAscending(const std::array<TemplateKind, N>& kinds)
{
    for (std::size_t i = 0; i < N; ++i) {
        const unsigned flag = kinds[i].flag;
        if (flag == 0 || (flag & (flag - 1)) != 0 || (i > 0 && kinds[i - 1].flag >= flag))
            return false;
    }
    return true;
}
static_assert(SingleBitsAscending(ItemLayerKinds), "layer kinds are single bits, each once");
static_assert(SingleBitsAscending(CostKinds), "cost kinds are single bits, each once");

const TemplateKind* Find(std::span<const TemplateKind> kinds, unsigned flag)
{
    auto it = std::find_if(kinds.begin(), kinds.end(), [flag](const TemplateKind& k) { return k.flag == flag; });
    return it == kinds.end() ? nullptr : &*it;
}

std::wstring Category(std::span<const TemplateKind> kinds, unsigned flag)
{
    const TemplateKind* kind = Find(kinds, flag);
    return kind ? kind->category : L"";
}

std::wstring TemplateName(std::span<const TemplateKind> kinds, unsigned flag)
{
    const TemplateKind* kind = Find(kinds, flag);
    return kind ? kind->templateName : L"";
}

} // namespace

std::span<const TemplateKind> ItemLayerTemplateKinds()
{
    return ItemLayerKinds;
}

std::span<const TemplateKind> CostTemplateKinds()
{
    return CostKinds;
}

std::wstring GetItemLayerKindName(unsigned flag)
{
    return Category(ItemLayerKinds, flag);
}

std::wstring GetCostKindName(unsigned flag)
{
    return Category(CostKinds, flag);
}

std::wstring GetItemLayerTemplateName(unsigned flag)
{
    return TemplateName(ItemLayerKinds, flag);
}

std::wstring GetCostTemplateName(unsigned flag)
{
    return TemplateName(CostKinds, flag);
}
