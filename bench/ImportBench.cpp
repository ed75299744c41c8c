// A whole creation by import of a bill of quantities (the module's RunCreation with the
// stage 工程量清单导招标, as the creation service runs it) from a generated bill of
// 20,000 bill items (each with a content record and a sub-entry) and 10,000 cost rows
// (measures in groups, the other items with totals and groups of kinds 16 and 32), on a
// generated installation whose template project carries fee tables, a cost template and
// parameters, with the host services and 2,000 rules. Two shapes of the same items: 100
// bill items under each of 200 division nodes, and all 10,000 of a layer under one node
// (a flat list, where a walk that counts or looks up by index in every round would take
// the square of the length).
// Beside it, in the same run, the floor: the pugixml program (PugixmlFloor.h) parsing the
// bill, the template project (grafted into it) and the configuration and rule files the
// creation reads, and writing the result with the same durable replace.
// `import_bench --prepare DIR` writes the installation and the bills;
// `import_bench --child idle|import ITEMS DIR` does one creation with ITEMS bill items
// under a node (100 or 10000; for peak memory and callgrind).
//
//   taskset -c 4,5 build/bin/import_bench [google benchmark options]

#include "BenchProcess.h"
#include "BenchSummary.h"
#include "ChildBenchMain.h"
#include "ModuleHost.h"
#include "NewProjectRequest.h"
#include "PugixmlFloor.h"
#include "TemplateSet.h"

#include "create/CCreateBillProject.h"
#include "plugin/QxBillNewZBTBProjectRCPPlugin.h"

#include "corvid/BundleContext.h"
#include "corvid/HostPaths.h"
#include "qxservices/HostServices.h"
#include "qxservices/TemplateConfigService.h"
#include "tessel/HostPath.h"
#include "vemo/model/BillApi.h"
#include "vemo/model/CostTable.h"
#include "vemo/model/ItemLayer.h"
#include "vemo/model/TableContainer.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

constexpr int kLayerItems = 10000;   // in each of two layers: 20,000 bill items
constexpr int kShapes[] = {100, 10000}; // bill items under one division node
constexpr int kMeasureRows = 4000;   // in each of two measure tables
constexpr int kOtherRows = 2000;     // other items: 10,000 cost rows in all

std::string g_folder;

std::string Home() { return g_folder + "/home"; }
std::string User() { return g_folder + "/user"; }
std::string Imported(int perNode) { return g_folder + "/清单-" + std::to_string(perNode) + ".xmd"; }
std::string Target() { return User() + "/projects/招标控制价.xmd"; }
std::string TemplateFolder() { return Home() + "/Template/工程模板/标准工程/变电工程/"; }
std::string TemplateProject() { return TemplateFolder() + "标准[变电][招标控制价]工程.xmd"; }
std::string RateFile() { return Home() + "/Template/费用模板/[2014版][其他招标]项目划分模板.xml"; }

const wchar_t* const kInfo = LR"(		<ProjectInfo>
			<Item Key="工程名称" Value="某220kV变电站新建工程"/>
			<Item Key="专业类型" Value="变电"/>
			<Item Key="项目类型" Value="变电站工程"/>
			<Item Key="电压等级" Value="220kV"/>
			<Item Key="清单规范" Value="2014版"/>
			<Item Key="组价方式" Value="综合单价"/>
			<Item Key="计税方式" Value="增值税"/>
			<Item Key="地区类型" Value="Ⅰ类地区"/>
			<Item Key="工程所在地" Value="江苏"/>
			<Item Key="工程性质" Value="新建"/>
			<Item Key="插件名称" Value="变电"/>
)";

std::wstring N(int value) { return std::to_wstring(value); }

std::wstring Layer(unsigned kind, const wchar_t* name, int firstNode, int perNode)
{
    std::wstring text = L"\t\t<ItemLayer Kind=\"" + N(static_cast<int>(kind)) + L"\" Name=\"" + name + L"\">\n";
    for (int n = firstNode; n < firstNode + kLayerItems / perNode; ++n) {
        text += L"\t\t\t<LayerNode Code=\"" + N(n) + L"\" Serial=\"" + N(n + 1) + L"\" Name=\"分部" + N(n) +
                L"\" Color=\"#FF0000\">\n";
        for (int i = 0; i < perNode; ++i) {
            const std::wstring code = L"BT" + N(100000 + n * perNode + i);
            text += L"\t\t\t\t<BillItem Code=\"" + code + L"\" Name=\"钢筋混凝土基础\" Unit=\"m³\" Quantity=\"" + N(i + 1) +
                    L".5\" Ref=\"STD-" + N(i) + L"\" Color=\"#00FF00\">\n"
                    L"\t\t\t\t\t<ContRecord Code=\"1\" Name=\"混凝土浇筑、养护\" Unit=\"m³\" Quantity=\"" + N(i + 1) + L".5\"/>\n"
                    L"\t\t\t\t\t<SubEntry Code=\"YT4-8\" Name=\"独立基础 C30\" Quantity=\"2\"><Property Name=\"isAutoStat\" Value=\"1\"/></SubEntry>\n"
                    L"\t\t\t\t</BillItem>\n";
        }
        text += L"\t\t\t</LayerNode>\n";
    }
    return text + L"\t\t</ItemLayer>\n";
}

std::wstring MeasureTable(unsigned kind, const wchar_t* name)
{
    std::wstring text = L"\t\t<CostTable Kind=\"" + N(static_cast<int>(kind)) + L"\" Name=\"" + name + L"\">\n";
    for (int group = 0; group * 50 < kMeasureRows; ++group) {
        text += L"\t\t\t<Row Code=\"FB" + N(group) + L"\" Name=\"分部" + N(group) + L"\" Type=\"-1\">\n";
        for (int i = 0; i < 50; ++i)
            text += L"\t\t\t\t<Row Code=\"CS" + N(1000 + (group * 50 + i) % 250) + L"\" Name=\"安全文明施工费\" Number=\"" +
                    N(i % 7 + 1) + L".5\" Formula=\"RGF\" Second=\"2.5\" Amount=\"1200\"/>\n";
        text += L"\t\t\t</Row>\n";
    }
    return text + L"\t\t</CostTable>\n";
}

// The other items: a provisional sum listed below its total, daywork and attendance
// groups of kinds 16 and 32 whose children the rules and the rate file price.
std::wstring OtherItems()
{
    std::wstring text = L"\t\t<CostTable Kind=\"16\" Name=\"其他招标\">\n\t\t\t<Row Code=\"QT1\" Name=\"暂列金额\">\n"
                        L"\t\t\t\t<Row Code=\"ZLJE\" Name=\"暂列金额明细\">\n";
    const int perPart = kOtherRows / 4;
    for (int i = 0; i < perPart; ++i)
        text += L"\t\t\t\t\t<Row Code=\"ZL" + N(i) + L"\" Name=\"暂列项目\" Amount=\"" + N(1000 + i) + L"\"/>\n";
    text += L"\t\t\t\t</Row>\n\t\t\t</Row>\n\t\t\t<Row Code=\"QT3\" Name=\"计日工\" Kind=\"16\">\n";
    for (int i = 0; i < 2 * perPart; ++i)
        text += L"\t\t\t\t<Row Code=\"" + (i % 2 ? L"QTJ" + N(i % 50) : L"CS" + N(1000 + i % 250)) +
                L"\" Name=\"普工\" Number=\"50\" Second=\"0\"/>\n";
    text += L"\t\t\t</Row>\n\t\t\t<Row Code=\"QT4\" Name=\"施工总承包服务费\" Kind=\"32\">\n";
    for (int i = 0; i < perPart; ++i)
        text += L"\t\t\t\t<Row Code=\"QTF" + N(i % 50) + L"\" Name=\"总承包服务\" Second=\"0\"/>\n";
    return text + L"\t\t\t</Row>\n\t\t</CostTable>\n";
}

void WriteImported(int perNode)
{
    std::wstring text = LR"(<?xml version="1.0" encoding="UTF-8"?>
<BillProject FormatVersion="1" ItemTpye="工程量清单">
	<CommonPart>
)" + std::wstring(kInfo) + LR"(			<Item Key="工程类型" Value="工程量清单"/>
		</ProjectInfo>
	</CommonPart>
	<Tables>
)";
    text += Layer(64, L"建筑", 0, perNode) + Layer(256, L"安装", kLayerItems / perNode, perNode);
    text += MeasureTable(1, L"措施建筑") + MeasureTable(2, L"措施安装") + OtherItems();
    text += L"\t</Tables>\n\t<FreeReports>\n";
    for (int i = 0; i < 10; ++i)
        text += L"\t\t<Report Name=\"报表" + N(i) + L"\" Kind=\"" + N(i % 3 + 1) + L"\"/>\n";
    text += L"\t</FreeReports>\n\t<DataEntries><Entry Name=\"XMLDATA_组件库数据\"><组件库/></Entry></DataEntries>\n</BillProject>\n";
    benchset::WriteText(Imported(perNode), text);
}

std::wstring ReckonRows()
{
    std::wstring rows;
    for (const wchar_t* code : {L"A", L"B", L"C", L"D", L"E", L"F", L"G", L"H", L"I", L"J", L"K", L"L"})
        rows += L"\t\t\t\t<Row Code=\"" + std::wstring(code) + L"\" Name=\"费用" + code + L"\" Formula=\"RGF\" Second=\"8\"/>\n";
    return rows;
}

// The tender control price template: what the creation's working copy starts from.
void WriteTemplateProject()
{
    std::wstring text = LR"(<?xml version="1.0" encoding="UTF-8"?>
<BillProject FormatVersion="1" ItemTpye="招标控制价">
	<TemplateFile>
		<Item 名称="工程模板" 值="Template\工程模板\标准工程\变电工程\标准[变电][招标控制价]工程.xmd"/>
	</TemplateFile>
	<CommonPart>
)" + std::wstring(kInfo) + LR"(			<Item Key="工程类型" Value="招标控制价"/>
		</ProjectInfo>
		<ParameterTable>
			<Parameter Code="RGF" Name="安装工程人工费" Value="安装.人工费"/>
			<Parameter Code="JXF" Name="安装工程机械费" Value="安装.机械费"/>
			<Parameter Code="JZZJF" Name="建筑工程直接工程费" Value="建筑.直接工程费"/>
		</ParameterTable>
	</CommonPart>
	<Tables>
		<CostTable Kind="1024" Name="单位工程费用汇总">
			<Row Code="FBFX" Name="分部分项工程费"/>
			<Row Code="CSXMF" Name="措施项目费"/>
			<Row Code="QTXMF" Name="其他项目费"/>
			<Row Code="GF" Name="规费"/>
			<Row Code="SJ" Name="税金" Formula="FBFX+CSXMF+QTXMF+GF" Second="9"/>
			<Row Code="HJ" Name="合计" Formula="FBFX+CSXMF+QTXMF+GF+SJ"/>
		</CostTable>
	</Tables>
	<FeeTables>
		<ReckonTables>
)";
    for (int t = 1; t <= 3; ++t)
        text += L"\t\t\t<ReckonTable ProfessionNumber=\"" + N(t) + L"\" FeeType=\"综合单价\" Name=\"取费表" + N(t) + L"\">\n" +
                ReckonRows() + L"\t\t\t</ReckonTable>\n";
    text += L"\t\t</ReckonTables>\n\t</FeeTables>\n</BillProject>\n";
    benchset::WriteText(TemplateProject(), text);
}

void Prepare()
{
    benchset::WriteRules(Home());
    benchset::WriteTemplateConfiguration(TemplateFolder(), L"工程属性设置[专业类型].xml");
    benchset::WriteText(TemplateFolder() + "导入工程量清单属性配置.xml", LR"(<?xml version="1.0" encoding="UTF-8"?>
<导入工程量清单属性配置>
	<Option OptionName="清单规范"/>
	<Option OptionName="电压等级"/>
	<Option OptionName="地区类型"/>
	<Option OptionName="工程所在地"/>
	<Option OptionName="组价方式"/>
	<Option OptionName="计税方式"/>
</导入工程量清单属性配置>
)");
    // The standard bill of quantities names the other-tender rates.
    benchset::WriteText(TemplateFolder() + "标准[变电][工程量清单]工程.xmd", LR"(<?xml version="1.0" encoding="UTF-8"?>
<BillProject FormatVersion="1" ItemTpye="工程量清单">
	<TemplateFile>
		<Item 名称="其他招标项目划分模板" 值="Template\费用模板\[清单规范][项目类别]项目划分模板.xml"/>
	</TemplateFile>
</BillProject>
)");
    std::wstring rates = L"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<CostTable Kind=\"16\" Name=\"其他招标\">\n";
    for (int i = 0; i < 50; ++i)
        rates += L"\t<Row 代码=\"QTJ" + N(i) + L"\" 计算式=\"RGF\" CostRate=\"" + N(i % 9 + 1) + L".5\"/>\n";
    benchset::WriteText(RateFile(), rates + L"</CostTable>\n");
    benchset::WriteText(TemplateFolder() + "工程属性设置[变电].xml", LR"(<?xml version="1.0" encoding="UTF-8"?>
<工程属性>
	<BillOptionItem ProName="电压等级" ValueName="电压等级"/>
	<TcXsItem ProName="人工调差系数" ValueName="人工海拔调整系数"/>
</工程属性>
)");
    for (int perNode : kShapes)
        WriteImported(perNode);
    WriteTemplateProject();
    std::filesystem::create_directories(User() + "/projects");
}

std::wstring Request(int perNode)
{
    return qxtest::NewProjectRequest({{L"插件名称", L"变电"},
                              {L"TemplatePath", L"标准工程\\变电工程\\"},
                              {L"新建工程阶段", L"工程量清单导招标"},
                              {L"工程量清单文件", tessel::path::FromPosix(Imported(perNode))},
                              {L"工程文件路径", tessel::path::FromPosix(Target())},
                              {L"工程类别", L"变电站工程"},
                              {L"工程性质", L"新建"},
                              {L"清单规范", L"2014版"}});
}

bool Import(int perNode)
{
    CCreateBillProject creation;
    std::wstring result;
    return !creation.RunCreation(result, Request(perNode)).empty();
}

// The created project: every bill item marked, the cost template taken from the template
// project, the provisional sums priced by amount, the daywork rows by the rules and by
// the rate file.
bool Converted()
{
    VemoProjectLib::IBillProject* project = VemoProjectLib::BILLAPI_NewBillProject();
    bool right = project->LoadProject(tessel::path::FromPosix(Target()), L"", 0);
    if (right) {
        VemoProjectLib::IItemLayerManager* layer = project->GetTableContainer()->GetItemLayer(256);
        VemoProjectLib::IItemLayerNode* last = layer ? layer->GetItem(layer->GetItemCount() - 1) : nullptr;
        VemoProjectLib::IBillItem* item = last ? last->GetBillItem(last->GetBillItemCount() - 1) : nullptr;
        VemoProjectLib::ICostTable* other = project->GetTableContainer()->GetCostTable(16);
        VemoProjectLib::ICostTableRecord* total = other ? other->GetRootRecord()->GetChild(0)->GetChild(0) : nullptr;
        VemoProjectLib::ICostTableRecord* daywork = other ? other->GetRootRecord()->GetChild(1) : nullptr;
        right = item && item->GetTenderImportFlag() && project->GetTableContainer()->GetCostTable(1024) && total &&
                total->GetChild(0)->GetFormula() == L"100" && total->GetChild(0)->GetSecondValue() == L"1000" &&
                daywork && daywork->GetChild(0)->GetFormula() == L"RGF+JXF" &&
                daywork->GetChild(1)->GetSecondValue() == L"RGF" && daywork->GetChild(1)->GetFormula() == L"2.5";
        project->Close();
    }
    project->Release();
    return right;
}

void BM_Import(benchmark::State& state)
{
    const int perNode = static_cast<int>(state.range(0));
    benchhost::ModuleHost host(Home(), User());
    // Rule files are parsed outside the timing, and the creation checked once.
    if (!Import(perNode) || !Converted())
        state.SkipWithError("the import did not do what it should");
    if (const std::string error = benchhost::CalculationError(Target()); !error.empty())
        state.SkipWithError(("the created project does not compute: " + error).c_str());
    for (auto _ : state)
        benchmark::DoNotOptimize(Import(perNode));
    state.counters["billItems"] = 2 * kLayerItems;
    state.counters["costRows"] = 2 * kMeasureRows + kOtherRows;
    state.counters["out_MiB"] = static_cast<double>(std::filesystem::file_size(Target())) / (1 << 20);
}

pugifloor::Job FloorJob(int perNode)
{
    pugifloor::Job job;
    job.inputs = {TemplateFolder() + "工程模板配置文件.xml", TemplateFolder() + "导入工程量清单属性配置.xml",
                  TemplateFolder() + "工程属性设置[变电].xml", TemplateFolder() + "标准[变电][工程量清单]工程.xmd",
                  RateFile(), Home() + "/" + qxservices::CTemplateConfigService::RuleFolder() + "/规则.xmd"};
    job.base = Imported(perNode);
    job.grafts = {TemplateProject()};
    job.target = User() + "/projects/floor.xmd";
    return job;
}

void BM_PugixmlFloor(benchmark::State& state)
{
    const pugifloor::Job job = FloorJob(static_cast<int>(state.range(0)));
    for (auto _ : state)
        if (!pugifloor::Run(job))
            state.SkipWithError("the floor failed");
    state.counters["out_MiB"] = static_cast<double>(pugifloor::LastOutputBytes()) / (1 << 20);
}

int RunChild(const char* mode, int perNode)
{
    benchhost::ModuleHost host(Home(), User());
    const long before = benchproc::OwnPeakKiB();
    const bool done = std::strcmp(mode, "idle") == 0 || Import(perNode);
    std::printf("%s %d a node: peak %ld KiB (%ld KiB before)\n", mode, perNode, benchproc::OwnPeakKiB(), before);
    return done ? 0 : 1;
}

} // namespace

BENCHMARK(BM_PugixmlFloor)->ArgName("perNode")->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Import)->ArgName("perNode")->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    const std::vector<benchproc::Figure> figures = {
        {"import of 20,000 bill items + 10,000 cost rows vs pugixml floor", "BM_Import/perNode:100",
         "BM_PugixmlFloor/perNode:100", 2.5},
        {"the same, 10,000 bill items under one node", "BM_Import/perNode:10000", "BM_PugixmlFloor/perNode:10000", 2.5},
    };
    const auto instructions = [] {
        return std::vector<benchproc::InstructionFigure>{
            {"import, 100 items a node (a child) vs pugixml floor", {benchproc::OwnPath(), "--child", "import", "100", g_folder},
             pugifloor::CommandLine(FloorJob(100)), 0}};
    };
    return benchproc::RunChildBenchMain(argc, argv, {"import-bench", g_folder, Prepare, RunChild, {"idle", "import"}, 100, instructions},
                                        figures);
}
