#pragma once

// What the key information pages share: how they move between pages. Shown: the
// lists are filled and the rows enabled and shown; left backward: the attributes are
// written as they stand; left forward: the same, but while a list the user must choose
// in has no choice the page stays, says which list and gives it the keyboard, and
// otherwise the choices are remembered for the next new project.
//
// A list is required only while it is shown and enabled, so a page never holds the
// user back for a list the user cannot reach. During an import the lists of the
// imported attributes show the bill's values and are fixed; a value that is empty or
// not one of the list's items opens the list for the user's choice, and the page's
// message says so.

#include "rcp/widgets/Combo.h"
#include "rcp/widgets/SelectionListener.h"
#include "rcp/wizard/WizardPage.h"

#include <map>
#include <string>
#include <vector>

namespace keyinfo {

// Why the page cannot go on: the list to give the keyboard and what the user is to do.
struct Missing {
    rcp::widgets::Control* control = nullptr;
    std::wstring sentence;
    // A list left without a choice (the message starts with the incomplete-information
    // sentence); false for a value that cannot be right.
    bool incomplete = true;
};

} // namespace keyinfo

class CKeyInfoPage : public rcp::wizard::WizardPage, public rcp::widgets::SelectionListener {
public:
    rcp::Interface::IWizardPage* getPreviousPage() override;
    void pageChanged(rcp::Interface::IWizardPage* pageLeft, rcp::Interface::IWizardPage* pageShown) override;
    bool pageChanging(rcp::Interface::IWizardPage* targetPage) override;
    void widgetDefaultSelected(rcp::widgets::SelectionEvent& event) override;

    // The remembered attributes this page does not show (its template has no row for
    // them, or hides it): neither this page nor the finish page after it remembers them,
    // so the other page of the same profession keeps its own remembered value.
    const std::vector<std::wstring>& KeysNotShown() const { return m_keysNotShown; }

protected:
    // rememberReformNature: whether "工程改造性质" is among the remembered choices;
    // message: the page's own message, shown while no imported value needs the user.
    CKeyInfoPage(const std::wstring& title, tessel::share_ptr<rcp::ImageDescriptor> image, bool rememberReformNature,
                 const std::wstring& message);

    void SetKeysNotShown(std::vector<std::wstring> keys) { m_keysNotShown = std::move(keys); }

    virtual void FillLists() = 0;
    virtual void EnableAndShow() = 0;
    // Writes the attributes; false, with what the user must do, while the page cannot
    // go on.
    virtual bool Collect(keyinfo::Missing& missing) = 0;

    // Whether the owner-supplied row is shown: not for a bill of quantities (which prices
    // nothing), nor for a repair project (工程性质 检修工程) of another profession than 变电.
    bool OwnerRowShown() const;
    // The stage 工程量清单, whose pages hide what only pricing needs (the altitude).
    bool IsBillOfQuantities() const;
    // The altitude of a plateau location is the user's own choice: the plain's band (the
    // list's first) shown when the location changes to one is taken back.
    void FollowLocation(rcp::widgets::Combo* altitude, rcp::widgets::Combo* location, bool locationChanged) const;

    // Records the list as missing when it is shown, enabled and without a choice and
    // nothing before it was missing (the first missing list is the one named).
    void Require(rcp::widgets::Combo* combo, const std::wstring& name, keyinfo::Missing& missing) const;

    // During an import (EnableAndShow): the list of the imported attribute under the
    // settings key is fixed when the bill's value is one of its items (accepted: true,
    // the default), else it is opened for the user's choice and named in the page's
    // message. A page calls BeginImported first and EndImported last.
    void BeginImported();
    void FixImported(rcp::widgets::Combo* combo, const std::wstring& key, const std::wstring& name);
    void FixImported(rcp::widgets::Combo* combo, const std::wstring& key, const std::wstring& name, bool accepted);
    void EndImported();
    // The bill's value of an imported attribute, as the type page read it.
    std::wstring ImportedValue(const std::wstring& key) const;

private:
    void CaptureImported();

    bool m_rememberReformNature;
    std::wstring m_message;
    std::vector<std::wstring> m_keysNotShown;
    // The bill whose values were captured, and its values by settings key.
    std::wstring m_importedFile;
    std::map<std::wstring, std::wstring> m_imported;
    // The lists the user must choose in although the import gave their attribute: name
    // and what the bill said.
    std::vector<std::pair<std::wstring, std::wstring>> m_importNotes;
};
