#include "CostRows.h"
#include "InfoNodes.h"
#include "LayerNodes.h"
#include "ProjectNodes.h"

namespace vemo {

std::unique_ptr<CNode> CreateNode(Name name)
{
    using namespace names;
    // The element name decides the class; unknown elements are kept as plain nodes.
    if (name == Row())
        return std::make_unique<CRow>(name);
    if (name == LayerNode())
        return std::make_unique<CLayerNode>(name);
    if (name == BillItem())
        return std::make_unique<CBillItem>(name);
    if (name == ContRecord())
        return std::make_unique<CContRecord>(name);
    if (name == SubEntry())
        return std::make_unique<CSubEntry>(name);
    if (name == Resources())
        return std::make_unique<CResources>(name);
    if (name == Resource())
        return std::make_unique<CResourceNode>(name);
    if (name == WasteMaterial())
        return std::make_unique<CWasteMaterial>(name);
    if (name == WasteResource())
        return std::make_unique<CWasteResource>(name);
    if (name == ItemLayer())
        return std::make_unique<CItemLayer>(name);
    if (name == CostTable() || name == SurveyFeeTable() || name == DesignFeeTable() || name == SupervisionFeeTable()
        || name == FormulaData())
        return std::make_unique<CCostTable>(name);
    if (name == ReckonTable())
        return std::make_unique<CReckonTable>(name);
    if (name == ReckonTables())
        return std::make_unique<CReckonTables>(name);
    if (name == FeeTables())
        return std::make_unique<CFeeTables>(name);
    if (name == FeeSet())
        return std::make_unique<CFeeSet>(name);
    if (name == FeeSetLibrary())
        return std::make_unique<CFeeSetLibrary>(name);
    if (name == ProjectInfo())
        return std::make_unique<CProjectInfo>(name);
    if (name == CalcComponent())
        return std::make_unique<CCalcComponent>(name);
    if (name == LoanInterestTable())
        return std::make_unique<CLoanInterestTable>(name);
    if (name == Parameter())
        return std::make_unique<CParameter>(name);
    if (name == ParameterTable())
        return std::make_unique<CParameterTable>(name);
    if (name == ParameterResources())
        return std::make_unique<CParameterResources>(name);
    if (name == CommonPart())
        return std::make_unique<CCommonPart>(name);
    if (name == Tables())
        return std::make_unique<CTables>(name);
    if (name == EditState())
        return std::make_unique<CEditState>(name);
    if (name == FreeReports())
        return std::make_unique<CFreeReports>(name);
    if (name == Report())
        return std::make_unique<CFreeReport>(name);
    if (name == DataEntries())
        return std::make_unique<CDataEntries>(name);
    if (name == Entry())
        return std::make_unique<CDataEntry>(name);
    if (name == BillProject())
        return std::make_unique<CProjectRoot>(name);
    return std::make_unique<CNode>(name);
}

} // namespace vemo
