#pragma once

// The title chrome of the host's desktop user-interface library: a white banner
// across the top of a module dialog's client area, 50 pixels high at 96 DPI (scaled
// with the display's DPI), closed by a two-line separator. An icon (the system
// information icon unless one is set) sits centred in a square at the banner's left
// end, one third of the way down; the texts start 50 (scaled) pixels from the left.
// The title is drawn in twice the default GUI font's height on one line, centred in
// the banner's upper half; each prompt line below it in the default GUI font, black.
// Texts too long for the banner end in an ellipsis.
//
// Use: derive the dialog from CTitleDialogImpl and set the texts before DoModal or in
// OnInitDialog; later changes repaint the banner.

#include "rcp/dialogs/ModuleDialog.h"
#include "rcp/widgets/Image.h"

#include <string>
#include <vector>

namespace lintel {

class CORVID_API CTitleDialogImpl : public rcp::dialogs::ModuleDialog {
public:
    CTitleDialogImpl();
    ~CTitleDialogImpl() override;

    void SetTitleText(const std::wstring& title);
    const std::wstring& GetTitleText() const { return m_title; }
    void SetPromptLines(const std::vector<std::wstring>& lines);
    void AddPromptLine(const std::wstring& line);
    const std::vector<std::wstring>& GetPromptLines() const { return m_prompts; }
    // Null gives the system information icon.
    void SetTitleIcon(const tessel::share_ptr<rcp::widgets::Image>& icon);

protected:
    void OnCreateChrome() override;

private:
    void Refresh();
    std::wstring m_title;
    std::vector<std::wstring> m_prompts;
    tessel::share_ptr<rcp::widgets::Image> m_icon;
};

} // namespace lintel
