#pragma once

#include "rcp/widgets/Composite.h"
#include "rcp/widgets/Geometry.h"
#include "rcp/widgets/Shell.h"
#include "rcp/wizard/DialogSettings.h"
#include "rcp/wizard/IWizardContainer.h"
#include "rcp/wizard/IWizardPage.h"
#include "sof/framework/IObject.h"
#include "tessel/share_ptr.h"

#include <string>
#include <vector>

namespace rcp::Interface {

// A wizard: the content the container shows. See docs/gui.md for the order in which
// the container calls these operations.
class CORVID_API IWizard : public virtual sof::framework::IObject {
public:
    virtual void addPage(const tessel::share_ptr<IWizardPage>& page) = 0;
    virtual std::vector<tessel::share_ptr<IWizardPage>> getPages() const = 0;
    virtual int getPageCount() const = 0;
    virtual IWizardPage* getStartingPage() const = 0;
    virtual IWizardPage* getNextPage(IWizardPage* page) const = 0;
    virtual IWizardPage* getPreviousPage(IWizardPage* page) const = 0;

    virtual IWizardContainer* getContainer() const = 0;
    virtual void setContainer(IWizardContainer* container) = 0;
    virtual tessel::share_ptr<rcp::wizard::DialogSettings> getDialogSettings() const = 0;
    virtual tessel::share_ptr<rcp::widgets::Shell> getShell() const = 0;

    virtual std::wstring getWindowTitle() const = 0;
    virtual void setWindowTitle(const std::wstring& title) = 0;

    // Builds every page's controls below the container's page area.
    virtual void createPageControls(rcp::widgets::Composite* pageContainer) = 0;
    // Finish enabled.
    virtual bool canFinish() = 0;
    // Finish shown.
    virtual bool needsFinishButton() = 0;
    // Back shown.
    virtual bool setButtonVisiable() = 0;
    // The size of the page area: the container passes its default and uses what the
    // wizard leaves there. True lets the container grow it to fit the largest page;
    // false keeps it exactly.
    virtual bool setWizardSize(rcp::widgets::Size& size) = 0;
    // Finish pressed; true ends the wizard.
    virtual bool finishWizard() = 0;
    // Cancel pressed; true ends the wizard.
    virtual bool performCancel() = 0;
};

} // namespace rcp::Interface
