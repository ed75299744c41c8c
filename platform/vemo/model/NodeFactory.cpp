#include "CostRows.h"
#include "InfoNodes.h"
#include "LayerNodes.h"
#include "ProjectNodes.h"

namespace vemo {

namespace {

template <class T>
CNode* Make(CNodeStore& store, Name name)
{
    return new (store.Allocate(sizeof(T), alignof(T))) T(name, store);
}

} // namespace

NodeMaker FindNodeMaker(Name name)
{
    using namespace names;
    // The element name decides the class; unknown elements are kept as plain nodes.
    if (name == Row())
        return &Make<CRow>;
    if (name == LayerNode())
        return &Make<CLayerNode>;
    if (name == BillItem())
        return &Make<CBillItem>;
    if (name == ContRecord())
        return &Make<CContRecord>;
    if (name == SubEntry())
        return &Make<CSubEntry>;
    if (name == Resources())
        return &Make<CResources>;
    if (name == Resource())
        return &Make<CResourceNode>;
    if (name == WasteMaterial())
        return &Make<CWasteMaterial>;
    if (name == WasteResource())
        return &Make<CWasteResource>;
    if (name == ItemLayer())
        return &Make<CItemLayer>;
    if (name == CostTable() || name == SurveyFeeTable() || name == DesignFeeTable() || name == SupervisionFeeTable()
        || name == FormulaData())
        return &Make<CCostTable>;
    if (name == ReckonTable())
        return &Make<CReckonTable>;
    if (name == ReckonTables())
        return &Make<CReckonTables>;
    if (name == FeeTables())
        return &Make<CFeeTables>;
    if (name == FeeSet())
        return &Make<CFeeSet>;
    if (name == FeeSetLibrary())
        return &Make<CFeeSetLibrary>;
    if (name == ProjectInfo())
        return &Make<CProjectInfo>;
    if (name == CalcComponent())
        return &Make<CCalcComponent>;
    if (name == LoanInterestTable())
        return &Make<CLoanInterestTable>;
    if (name == Parameter())
        return &Make<CParameter>;
    if (name == ParameterTable())
        return &Make<CParameterTable>;
    if (name == ParameterResources())
        return &Make<CParameterResources>;
    if (name == CommonPart())
        return &Make<CCommonPart>;
    if (name == Tables())
        return &Make<CTables>;
    if (name == EditState())
        return &Make<CEditState>;
    if (name == FreeReports())
        return &Make<CFreeReports>;
    if (name == Report())
        return &Make<CFreeReport>;
    if (name == DataEntries())
        return &Make<CDataEntries>;
    if (name == Entry())
        return &Make<CDataEntry>;
    if (name == BillProject())
        return &Make<CProjectRoot>;
    return &Make<CNode>;
}

} // namespace vemo
