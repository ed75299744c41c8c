#pragma once

// Converts a copy of an imported bill-of-quantities project against the working copy
// built from the template: the imported items and quantities stay, the parameters, fee
// settings, cost template and calculation settings come from the working copy, every
// item is marked as imported, and the result is saved over the imported copy.

#include "common/ModuleSupport.h"
#include "rcp/wizard/DialogSettings.h"
#include "tessel/share_ptr.h"
#include "vemo/model/BillProject.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>

class IUserTasteLog {
public:
    virtual ~IUserTasteLog() = default;
    virtual void WriteUsageLog(bool performance) = 0;
};

class CTBUpdateDZBSProject : public IUserTasteLog {
public:
    // Converts for a bid quotation when bid is set; the stage in the settings
    // ("工程量清单导招标", "工程量清单导投标") decides which import flag the nodes get.
    CTBUpdateDZBSProject(tessel::share_ptr<rcp::wizard::DialogSettings> settings, bool bid);
    // Closes and releases whatever project it still holds.
    ~CTBUpdateDZBSProject() override;
    CTBUpdateDZBSProject(const CTBUpdateDZBSProject&) = delete;
    CTBUpdateDZBSProject& operator=(const CTBUpdateDZBSProject&) = delete;

    // Converts the imported copy in place: the steps below in their order, then the
    // imported project is recalculated and saved. False with the reason in error (a
    // missing file, an open that fails, the first step that fails, an exception); both
    // projects are closed when it returns, on every path. A failed save is a failed
    // conversion, and nothing is saved after a failed step.
    [[nodiscard]] bool Convert(const std::wstring& importedCopy, const std::wstring& target, std::wstring& error);
    // Adds the usage record with the bill item count of the last conversion.
    void WriteUsageLog(bool performance) override;

    // Before Convert: the imported copy, already open for editing (it is then not opened
    // again, only checked and prepared); the converter owns it from now on.
    void HandImported(common::ProjectHandle project);
    // Opens the imported copy for editing (or takes the one handed on), refuses a
    // restricted project and clears the colour signs of every layer node. True at once
    // when it is already open and prepared. False with the reason in error; the imported
    // project is closed then.
    [[nodiscard]] bool OpenImported(const std::wstring& path, std::wstring& error);
    // Opens the working copy built from the template, once. False with the reason in
    // error; both projects are closed then.
    [[nodiscard]] bool OpenTarget(const std::wstring& path, std::wstring& error);
    // The steps below need both projects open; each answers false (catching every
    // exception) when the model refuses a copy.
    // The parameter resources and the common part, copied from the working copy.
    bool CopyParameterDefaults();
    // The fee settings (the fee table container), copied from the working copy.
    bool CopyFeeSettings();
    // New rates and formulas for the rows of the measure and other-items cost tables.
    void MatchImportedCostRecords();
    // Marks every node and bill item of the item-division layers as imported, resets
    // their resources and counts the items; a bid also gets the bidder-added items.
    bool MarkItemDivision();
    // The project cost table (kCostProject) of the working copy, added when missing.
    bool CopyCostTemplate();
    // The calculation settings of a line project (true at once for another profession);
    // false when the two projects have a different number of them.
    bool CopyCalcSettings();
    // Keeps only the general free reports and removes the component library data.
    bool TrimFreeReports();
    // Sets the import flags on every node of the layers and cost tables of each kind bit
    // from 0x1 to kCostProject.
    bool MarkConversionFlags();
    // Finishes and saves the imported project, then closes both; false when the save
    // fails (or there is no imported project).
    bool CloseBoth();

    // Marks one layer node of the kind and everything below it (see MarkItemDivision).
    void MarkItemNode(unsigned kind, VemoProjectLib::IItemLayerNode* node);
    // Recovered material (kAnalysisRecovery) is reset entry by entry; any other
    // collection is emptied. Null does nothing.
    static void ResetResources(int analysisType, VemoProjectLib::IResourceCollection* resources,
                               const std::wstring& typeText);

    // Matches the row's children and everything below them; null does nothing.
    void MatchCostRows(VemoProjectLib::ICostTableRecord* row);
    // True for a row coded "ZLJE" or "ZGJ" and the rows below one, unless a row on the way
    // up (the row itself included) takes no values or stops the total.
    static bool IsUnderTotal(VemoProjectLib::ICostTableRecord* row);
    // Reads the other-tender rates once per conversion. A missing item division template
    // leaves the rates as they are and is named in MissingFiles(), as every missing
    // template file is; one that is there but has no root element throws
    // tessel::Exception ("无法解析的文件：<path>（<reason>）").
    void LoadOtherTenderRates();

    // The imported project while it is open; null before and after.
    VemoProjectLib::IBillProject* GetImported() const { return m_imported.get(); }
    int GetBillItemCount() const { return m_billItemCount; }
    bool IsTenderImport() const { return m_tenderImport; }
    bool IsBidImport() const { return m_bidImport; }
    // After a Convert that succeeded: false when the converted project's amounts could
    // not be computed (they are then the bill's and the template's).
    bool Calculated() const { return m_calculated; }
    // The template files the conversion named that were not there (host paths).
    const std::vector<std::wstring>& MissingFiles() const { return m_missing; }

private:
    void ApplyPropertyCoefficients();
    void Finish();

    std::wstring m_importFolder;
    tessel::share_ptr<rcp::wizard::DialogSettings> m_settings;
    common::ProjectHandle m_imported;
    VemoProjectLib::IBillCommonPart* m_importedCommon = nullptr;
    bool m_importedHandedOn = false; // m_imported was handed on and is not checked yet
    common::ProjectHandle m_target;
    bool m_bid = false;
    bool m_tenderImport = false;
    bool m_bidImport = false;
    std::int32_t m_billItemCount = 0;
    bool m_calculated = true;
    std::unordered_map<std::wstring, std::pair<std::wstring, double>> m_rates;
    bool m_ratesLoaded = false;
    std::vector<std::wstring> m_missing;
};
