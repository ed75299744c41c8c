/*
 * Provides one function for each fixed element and attribute name, answering an interned atom.
 * Code elsewhere passes these atoms to the node methods and compares them directly, as in name ==
 * names::Resources(), without comparing text. Element and attribute names share one namespace, so
 * each function name can be used once. The numbered layer-node fields go through NumField instead,
 * which picks the name at run time.
 */
#pragma once

// Element and attribute names of the project file (docs/project-format.md). Platform-private.

#include "Node.h"

// Defines an accessor that interns its text on the first call and returns the same atom from then
// on: VEMO_NAME(Row, "Row") makes names::Row(). Holding the atom in a local static means it is
// ready even when called while other statics are being initialised, and the first call is
// thread-safe. The type has to be written ::vemo::Name, because the list below also declares a
// function called Name, which hides the type inside this namespace.
#define VEMO_NAME(function, text)                  \
    inline ::vemo::Name function()                 \
    {                                              \
        static const ::vemo::Name atom = ::vemo::Intern(text); \
        return atom;                               \
    }

namespace vemo::names {

// Elements.
VEMO_NAME(BillProject, "BillProject")
VEMO_NAME(CommonPart, "CommonPart")
VEMO_NAME(ProjectInfo, "ProjectInfo")
VEMO_NAME(Item, "Item")
VEMO_NAME(CalcSettings, "CalcSettings")
VEMO_NAME(CalcComponent, "CalcComponent")
VEMO_NAME(Setting, "Setting")
VEMO_NAME(LoanInterestTable, "LoanInterestTable")
VEMO_NAME(FormulaData, "FormulaData")
VEMO_NAME(ParameterTable, "ParameterTable")
VEMO_NAME(Parameter, "Parameter")
VEMO_NAME(ParameterResources, "ParameterResources")
VEMO_NAME(Tables, "Tables")
VEMO_NAME(ItemLayer, "ItemLayer")
VEMO_NAME(LayerNode, "LayerNode")
VEMO_NAME(BillItem, "BillItem")
VEMO_NAME(ContRecord, "ContRecord")
VEMO_NAME(SubEntry, "SubEntry")
VEMO_NAME(Property, "Property")
VEMO_NAME(Resources, "Resources")
VEMO_NAME(Resource, "Resource")
VEMO_NAME(WasteMaterial, "WasteMaterial")
VEMO_NAME(WasteResource, "WasteResource")
VEMO_NAME(CostTable, "CostTable")
VEMO_NAME(Row, "Row")
VEMO_NAME(SurveyFeeTable, "SurveyFeeTable")
VEMO_NAME(DesignFeeTable, "DesignFeeTable")
VEMO_NAME(SupervisionFeeTable, "SupervisionFeeTable")
VEMO_NAME(FeeTables, "FeeTables")
VEMO_NAME(ReckonTables, "ReckonTables")
VEMO_NAME(ReckonTable, "ReckonTable")
VEMO_NAME(AnalysisTypes, "AnalysisTypes")
VEMO_NAME(AnalysisType, "AnalysisType")
VEMO_NAME(FeeSetLibrary, "FeeSetLibrary")
VEMO_NAME(FeeSet, "FeeSet")
VEMO_NAME(EditState, "EditState")
VEMO_NAME(FreeReports, "FreeReports")
VEMO_NAME(Report, "Report")
VEMO_NAME(DataEntries, "DataEntries")
VEMO_NAME(Entry, "Entry")

// Attributes.
VEMO_NAME(FormatVersion, "FormatVersion")
VEMO_NAME(Restricted, "Restricted")
VEMO_NAME(Key, "Key")
VEMO_NAME(Value, "Value")
VEMO_NAME(Group, "Group")
VEMO_NAME(Name, "Name")
VEMO_NAME(Code, "Code")
VEMO_NAME(Unit, "Unit")
VEMO_NAME(Kind, "Kind")
VEMO_NAME(Id, "Id")
VEMO_NAME(Serial, "Serial")
VEMO_NAME(Flag, "Flag")
VEMO_NAME(Quantity, "Quantity")
VEMO_NAME(Price, "Price")
VEMO_NAME(DefaultPrice, "DefaultPrice")
VEMO_NAME(Recycle, "Recycle")
VEMO_NAME(TypeText, "TypeText")
VEMO_NAME(Ref, "Ref")
VEMO_NAME(UnitPrice, "UnitPrice")
VEMO_NAME(LabourPrice, "LabourPrice")
VEMO_NAME(MaterialPrice, "MaterialPrice")
VEMO_NAME(MachinePrice, "MachinePrice")
VEMO_NAME(OwnerPrice, "OwnerPrice")
VEMO_NAME(OwnerEquipmentPrice, "OwnerEquipmentPrice")
VEMO_NAME(Color, "Color")
VEMO_NAME(BidImport, "BidImport")
VEMO_NAME(TenderImport, "TenderImport")
VEMO_NAME(Type, "Type")
VEMO_NAME(Number, "Number")
VEMO_NAME(Formula, "Formula")
VEMO_NAME(Second, "Second")
VEMO_NAME(Third, "Third")
VEMO_NAME(Amount, "Amount")
VEMO_NAME(TotalStop, "TotalStop")
VEMO_NAME(ProfessionNumber, "ProfessionNumber")
VEMO_NAME(FeeType, "FeeType")
VEMO_NAME(Current, "Current")
VEMO_NAME(State, "State")

// Numeric field n of a layer node: "F1" to "F16".
::vemo::Name NumField(int field);

} // namespace vemo::names
