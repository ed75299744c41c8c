#include "rcp/widgets/MessageBoxW.h"

#include "ControlPeer.h"
#include "GuiSupport.h"
#include "rcp/dialogs/ModuleDialog.h"

#include <utility>
#include <vector>

namespace rcp::widgets {

namespace {

using Buttons = std::vector<std::pair<std::wstring, int>>;

// The button set a style shows; sets other than the listed ones show OK only.
Buttons ButtonsOf(int style)
{
    int mask = style & (OK | YES | NO | CANCEL | ABORT | RETRY | IGNORE);
    if (mask == (OK | CANCEL))
        return {{L"确定", OK}, {L"取消", CANCEL}};
    if (mask == (YES | NO))
        return {{L"是(&Y)", YES}, {L"否(&N)", NO}};
    if (mask == (YES | NO | CANCEL))
        return {{L"是(&Y)", YES}, {L"否(&N)", NO}, {L"取消", CANCEL}};
    if (mask == (RETRY | CANCEL))
        return {{L"重试(&R)", RETRY}, {L"取消", CANCEL}};
    if (mask == (ABORT | RETRY | IGNORE))
        return {{L"中止(&A)", ABORT}, {L"重试(&R)", RETRY}, {L"忽略(&I)", IGNORE}};
    return {{L"确定", OK}};
}

int EscapeOf(const Buttons& buttons)
{
    for (int candidate : {CANCEL, NO, OK})
        for (const auto& button : buttons)
            if (button.second == candidate)
                return candidate;
    return buttons.back().second;
}

int IconOf(int style)
{
    if (style & ICON_ERROR)
        return 3;
    if (style & ICON_WARNING)
        return 2;
    if (style & ICON_QUESTION)
        return 4;
    if (style & ICON_INFORMATION)
        return 1;
    return 0;
}

} // namespace

MessageBoxW::MessageBoxW(const tessel::share_ptr<Shell>& parent, int style) : m_parent(parent), m_style(style) {}

int MessageBoxW::open()
{
    Buttons buttons = ButtonsOf(m_style);
    tessel::share_ptr<Shell> parent = m_parent;
    return corvid::gui::ShowMessageBoxOver(
        [parent]() -> QWidget* { return parent && parent->peer() ? parent->peer()->widget.data() : nullptr; },
        IconOf(m_style), m_title, m_message, buttons, EscapeOf(buttons));
}

} // namespace rcp::widgets

namespace rcp::dialogs {

int SystemMessageBox(const std::wstring& text, const std::wstring& caption, unsigned flags)
{
    std::vector<std::pair<std::wstring, int>> buttons;
    int escape = IDOK;
    switch (flags & 0xFu) {
    case MB_OKCANCEL:
        buttons = {{L"确定", IDOK}, {L"取消", IDCANCEL}};
        escape = IDCANCEL;
        break;
    case MB_YESNO:
        buttons = {{L"是(&Y)", IDYES}, {L"否(&N)", IDNO}};
        escape = IDNO;
        break;
    default:
        buttons = {{L"确定", IDOK}};
    }
    int icon = 0;
    switch (flags & 0xF0u) {
    case MB_ICONERROR: icon = 3; break;
    case MB_ICONQUESTION: icon = 4; break;
    case MB_ICONWARNING: icon = 2; break;
    case MB_ICONINFORMATION: icon = 1; break;
    default: break;
    }
    return corvid::gui::ShowMessageBoxOver([] { return corvid::gui::ActiveWindow(); }, icon, caption, text, buttons,
                                           escape);
}

} // namespace rcp::dialogs
