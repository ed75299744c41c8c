#pragma once

#include "rcp/widgets/Composite.h"
#include "rcp/workbench/ImageDescriptor.h"
#include "sof/framework/IObject.h"
#include "tessel/share_ptr.h"

#include <string>

namespace rcp::Interface {

class IWizard;

// Message kinds of a page's message line.
struct IMessageProvider {
    enum { NONE = 0, INFORMATION = 1, WARNING = 2, ERROR = 3 };
};

// One page of a wizard, as the wizard container sees it. Page pointers are owned by
// their wizard; null means "no page".
class CORVID_API IWizardPage : public virtual sof::framework::IObject {
public:
    // Builds the page's controls below the container's page area and hands the
    // top control to the page (setControl). Called once, before the page is shown.
    virtual void createControl(rcp::widgets::Composite* parent) = 0;
    virtual tessel::share_ptr<rcp::widgets::Control> getControl() const = 0;

    virtual std::wstring getName() const = 0;
    virtual std::wstring getTitle() const = 0;
    virtual std::wstring getDescription() const = 0;
    virtual std::wstring getMessage() const = 0;
    virtual int getMessageType() const = 0;
    virtual std::wstring getErrorMessage() const = 0;
    virtual tessel::share_ptr<ImageDescriptor> getImageDescriptor() const = 0;

    virtual IWizard* getWizard() const = 0;
    virtual void setWizard(IWizard* wizard) = 0;

    virtual bool isPageComplete() const = 0;
    // Next enabled: the page is complete and has a next page.
    virtual bool canFlipToNextPage() = 0;
    virtual IWizardPage* getNextPage() = 0;
    virtual IWizardPage* getPreviousPage() = 0;
    // The container records the page it came from when going forward.
    virtual void setPreviousPage(IWizardPage* page) = 0;

    // After the container switched pages: the page left (null when the wizard opens)
    // and the page shown (null when the wizard finishes). Both pages are told.
    virtual void pageChanged(IWizardPage* pageLeft, IWizardPage* pageShown) = 0;
    // Before the current page is left for the target (null: Finish); false stays.
    virtual bool pageChanging(IWizardPage* targetPage) = 0;
};

} // namespace rcp::Interface
