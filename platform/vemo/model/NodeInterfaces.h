#pragma once

// The host interfaces a node class implements, asked for by number instead of by a
// dynamic cast: As<I>(node) is one virtual call and a comparison or two. Each node class
// answers AsInterface with the interfaces it implements (AnswerAs); tests/vemo check the
// answers against dynamic_cast for every class. Platform-private.

#include "Node.h"

#include "vemo/model/BillProject.h"
#include "vemo/model/CommonPart.h"
#include "vemo/model/CostTable.h"
#include "vemo/model/FeeTables.h"
#include "vemo/model/ItemLayer.h"
#include "vemo/model/ProjectInfo.h"
#include "vemo/model/TableContainer.h"

namespace vemo {

template <class I>
struct InterfaceNumber;

#define VEMO_INTERFACE_NUMBER(I, n)                                                                                    \
    template <>                                                                                                        \
    struct InterfaceNumber<VemoProjectLib::I> {                                                                        \
        static constexpr int value = n;                                                                                \
    };

VEMO_INTERFACE_NUMBER(ICostTableRecord, 1)
VEMO_INTERFACE_NUMBER(ICostTable, 2)
VEMO_INTERFACE_NUMBER(IReckonTable, 3)
VEMO_INTERFACE_NUMBER(IReckonTableCollection, 4)
VEMO_INTERFACE_NUMBER(IFeeTableContainer, 5)
VEMO_INTERFACE_NUMBER(IFeeSet, 6)
VEMO_INTERFACE_NUMBER(IFeeSetLibrary, 7)
VEMO_INTERFACE_NUMBER(IItemLayerManager, 8)
VEMO_INTERFACE_NUMBER(IItemLayerNode, 9)
VEMO_INTERFACE_NUMBER(IBillItem, 10)
VEMO_INTERFACE_NUMBER(IBillContRecord, 11)
VEMO_INTERFACE_NUMBER(ISubEntry, 12)
VEMO_INTERFACE_NUMBER(IResourceCollection, 13)
VEMO_INTERFACE_NUMBER(IResourceNode, 14)
VEMO_INTERFACE_NUMBER(IWastMatNode, 15)
VEMO_INTERFACE_NUMBER(IWastRcjNode, 16)
VEMO_INTERFACE_NUMBER(ICalcComponent, 17)
VEMO_INTERFACE_NUMBER(ILoanInterestTable, 18)
VEMO_INTERFACE_NUMBER(IBillProjectInfo, 19)
VEMO_INTERFACE_NUMBER(IParameter, 20)
VEMO_INTERFACE_NUMBER(IParameterTable, 21)
VEMO_INTERFACE_NUMBER(IParameterResources, 22)
VEMO_INTERFACE_NUMBER(IBillCommonPart, 23)
VEMO_INTERFACE_NUMBER(ITableContainer, 24)
VEMO_INTERFACE_NUMBER(IEditState, 25)
VEMO_INTERFACE_NUMBER(IFreeReport, 26)
VEMO_INTERFACE_NUMBER(IFreeReportList, 27)
VEMO_INTERFACE_NUMBER(IDataEntry, 28)
VEMO_INTERFACE_NUMBER(IDataEntries, 29)

#undef VEMO_INTERFACE_NUMBER

// The node as the first of the interfaces I... whose number is asked; null for none.
template <class... I, class Self>
void* AnswerAs(Self* self, int number)
{
    void* answer = nullptr;
    (void)((number == InterfaceNumber<I>::value ? (answer = static_cast<I*>(self), true) : false) || ...);
    return answer;
}

// Casts a node to an interface its class implements; null for null or another class.
template <class I>
I* As(CNode* node)
{
    return node ? static_cast<I*>(node->AsInterface(InterfaceNumber<I>::value)) : nullptr;
}

} // namespace vemo
