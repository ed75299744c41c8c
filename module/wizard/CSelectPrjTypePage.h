#pragma once

// The first page of the new bill project wizard: what to create. Three variants
// differ in their dialog template: the combined page (121, all five choices), the
// tender side (222) and the bid side (333). The choice is written as "新建工程阶段"
// and the chosen template's "Template" lists are loaded when the page is left; an
// import choice needs a bill-of-quantities file that the file checker accepts, whose
// key properties are then copied into the settings.
//
// The five choices are one choice: checking one clears the others, also across the
// tender and bid groups of the combined page, so stage and template always agree.

#include "rcp/widgets/Button.h"
#include "rcp/widgets/SelectionListener.h"
#include "rcp/widgets/Text.h"
#include "rcp/wizard/WizardPage.h"

#include <string>
#include <utility>
#include <vector>

class CSelectPrjTypePage : public rcp::wizard::WizardPage, public rcp::widgets::SelectionListener {
public:
    CSelectPrjTypePage();
    ~CSelectPrjTypePage() override;

    void createControl(rcp::widgets::Composite* parent) override;
    rcp::Interface::IWizardPage* getNextPage() override;
    void pageChanged(rcp::Interface::IWizardPage* pageLeft, rcp::Interface::IWizardPage* pageShown) override;
    bool pageChanging(rcp::Interface::IWizardPage* targetPage) override;

    void widgetSelected(rcp::widgets::SelectionEvent& event) override;
    void widgetDefaultSelected(rcp::widgets::SelectionEvent& event) override;

    // The bill-of-quantities file chosen with Browse; "" while none.
    const std::wstring& GetChosenPath() const { return m_chosenPath; }

protected:
    // Builds the template's controls; the bid-side template keeps its import set in
    // the bid-side members. Templates 222 and 333 hide the import set at once.
    void BuildControls(rcp::widgets::Composite* parent, int templateId, bool bidSide, bool hideImportSet);

private:
    struct Choice;
    void RestoreStage();
    void WriteStage();
    void LoadTemplateLists();
    void Browse();
    bool CheckImport();
    bool ReadProjectProperties(std::wstring& error);
    // Keeps the settings an import is about to write, once; puts them back.
    void KeepSettingsBeforeImport();
    void RestoreSettingsBeforeImport();
    std::wstring FileExtension() const;
    void ShowImportSet(bool visible);
    void SelectOnly(rcp::widgets::Control* radio);
    std::wstring StageOfSelection() const;
    std::wstring CategoryOfSelection() const;

    tessel::share_ptr<rcp::widgets::Button> m_radio1020;
    tessel::share_ptr<rcp::widgets::Button> m_radio1023;
    tessel::share_ptr<rcp::widgets::Button> m_radio1022;
    tessel::share_ptr<rcp::widgets::Button> m_radio1021;
    tessel::share_ptr<rcp::widgets::Button> m_radio1024;
    tessel::share_ptr<rcp::widgets::Text> m_tenderEdit;
    tessel::share_ptr<rcp::widgets::Text> m_bidEdit;
    tessel::share_ptr<rcp::widgets::Button> m_bidBrowse;
    tessel::share_ptr<rcp::widgets::Button> m_tenderBrowse;
    tessel::share_ptr<rcp::widgets::Control> m_bidGroup;
    tessel::share_ptr<rcp::widgets::Control> m_tenderGroup;
    std::wstring m_chosenPath;
    // The settings an import writes ("工程量清单文件" and the imported properties), as they
    // were before the first import check since the last non-import choice; put back when
    // a non-import stage is chosen, so an abandoned import leaves nothing behind.
    std::vector<std::pair<std::wstring, std::wstring>> m_beforeImport;
    bool m_importWritten = false;
    // The bill whose properties were copied into the settings since then; checked again,
    // the same bill is not read over what the user chose on the next page.
    std::wstring m_propertiesRead;
};

// Tender side: 新建工程量清单, 新建招标控制价, 导入工程量清单新建招标控制价 (template 222).
class CSelectPrjTypePageNB : public CSelectPrjTypePage {
public:
    void createControl(rcp::widgets::Composite* parent) override;
};

// Bid side: 新建投标报价, 导入工程量清单新建投标报价 (template 333).
class CSelectPrjTypePageTB : public CSelectPrjTypePage {
public:
    void createControl(rcp::widgets::Composite* parent) override;
};
