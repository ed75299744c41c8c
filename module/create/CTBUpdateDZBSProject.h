#pragma once

// Converts a copy of an imported bill-of-quantities project against the working copy
// built from the template: the imported items and quantities stay, the parameters, fee
// settings, cost template and calculation settings come from the working copy, every
// item is marked as imported, and the result is saved over the imported copy.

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
    CTBUpdateDZBSProject(tessel::share_ptr<rcp::wizard::DialogSettings> settings, bool bid);
    ~CTBUpdateDZBSProject() override;
    CTBUpdateDZBSProject(const CTBUpdateDZBSProject&) = delete;
    CTBUpdateDZBSProject& operator=(const CTBUpdateDZBSProject&) = delete;

    // Converts the imported copy in place. False with the reason in error; both projects
    // are closed on every path. A failed save is a failed conversion.
    bool Convert(const std::wstring& importedCopy, const std::wstring& target, std::wstring& error);
    void WriteUsageLog(bool performance) override;

    // Before Convert: the imported copy, already open for editing (it is then not opened
    // again); the converter releases it.
    void HandImported(VemoProjectLib::IBillProject* project);
    bool OpenImported(const std::wstring& path, std::wstring& error);
    bool OpenTarget(const std::wstring& path, std::wstring& error);
    bool CopyParameterDefaults();
    bool CopyFeeSettings();
    void MatchImportedCostRecords();
    bool MarkItemDivision();
    bool CopyCostTemplate();
    bool CopyCalcSettings();
    bool TrimFreeReports();
    bool MarkConversionFlags();
    // Finishes and saves the imported project, closes both; false when the save fails.
    bool CloseBoth();

    void MarkItemNode(unsigned kind, VemoProjectLib::IItemLayerNode* node);
    static void ResetResources(int analysisType, VemoProjectLib::IResourceCollection* resources,
                               const std::wstring& typeText);

    void MatchCostRows(VemoProjectLib::ICostTableRecord* row);
    static bool IsUnderTotal(VemoProjectLib::ICostTableRecord* row);
    // Reads the other-tender rates once per conversion; throws tessel::Exception
    // ("无法解析的文件") for an item division template without a root element.
    void LoadOtherTenderRates();

    VemoProjectLib::IBillProject* GetImported() const { return m_imported; }
    int GetBillItemCount() const { return m_billItemCount; }
    bool IsTenderImport() const { return m_tenderImport; }
    bool IsBidImport() const { return m_bidImport; }

private:
    void ApplyPropertyCoefficients();
    void Finish();

    std::wstring m_importFolder;
    tessel::share_ptr<rcp::wizard::DialogSettings> m_settings;
    VemoProjectLib::IBillProject* m_imported = nullptr;
    VemoProjectLib::IBillCommonPart* m_importedCommon = nullptr;
    bool m_importedHandedOn = false; // m_imported was handed on and is not checked yet
    VemoProjectLib::IBillProject* m_target = nullptr;
    bool m_bid = false;
    bool m_tenderImport = false;
    bool m_bidImport = false;
    std::int32_t m_billItemCount = 0;
    std::unordered_map<std::wstring, std::pair<std::wstring, double>> m_rates;
    bool m_ratesLoaded = false;
};
