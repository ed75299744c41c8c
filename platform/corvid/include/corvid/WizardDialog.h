#pragma once

// The host's wizard dialog: the container that shows an rcp::Interface::IWizard.
// Platform code only (qxhost and tests). The order in which it calls the wizard's and
// the pages' hooks is written down in docs/gui.md.
//
// Layout: a white title banner (the current page's title; its error message, else its
// message, else its description; its title image on the right), the page area, and
// the buttons Back, Next, Finish and Cancel (object names "wizard.back",
// "wizard.next", "wizard.finish", "wizard.cancel" for the UI driver).

#include "rcp/wizard/IWizard.h"
#include "sof/framework/Export.h"

#include <memory>
#include <string>

class QWidget;

namespace corvid {

// The container's buttons.
enum class WizardButton { Back, Next, Finish, Cancel };

class CORVID_API WizardDialog {
public:
    explicit WizardDialog(tessel::share_ptr<rcp::Interface::IWizard> wizard);
    // Detaches the wizard and destroys the window (and with it every page control).
    ~WizardDialog();
    WizardDialog(const WizardDialog&) = delete;
    WizardDialog& operator=(const WizardDialog&) = delete;

    // Builds the window: container set, page controls built, size chosen, starting
    // page shown (the window itself stays hidden). A wizard without pages gets the
    // banner and the buttons only (Finish calls its finishWizard). False, doing
    // nothing, when this is not the user-interface thread. Once only.
    bool create();
    // Shows the window modally over the active window until Finish or Cancel ends it
    // (creating it first when needed). True when the wizard finished.
    bool exec();
    // Shows the window without a modal loop (tests, screenshots, headless runs; unseen
    // windows, corvid::SetWindowsUnseen, are not drawn).
    void show();

    // Press a button as the user would, hooks included. False when the button is
    // hidden or disabled (nothing happens then).
    bool pressBack();
    bool pressNext();
    bool pressFinish();
    bool pressCancel();

    struct ButtonState {
        bool visible = false;
        bool enabled = false;
    };
    ButtonState buttonState(WizardButton button) const;

    rcp::Interface::IWizardPage* currentPage() const;
    // The current page's control in the window (for drivers that read or set its
    // lists); null before create() and for a wizard without pages.
    QWidget* currentPageWidget() const;
    // Ended by Finish (finishWizard answered true) or by Cancel (performCancel true).
    bool isFinished() const;
    bool isCancelled() const;
    bool isOpen() const;

    std::wstring windowTitle() const;
    std::wstring bannerTitle() const;
    std::wstring bannerMessage() const;
    rcp::widgets::Size pageAreaSize() const;
    bool isResizable() const;

    // Saves a picture of the window (PNG, replaced atomically). False with a reason.
    bool saveScreenshot(const std::string& posixPngPath, std::wstring& error) const;

    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
};

} // namespace corvid
