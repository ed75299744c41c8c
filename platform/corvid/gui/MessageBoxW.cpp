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

// The icon of the first icon bit, in this order of precedence.
corvid::gui::MessageIcon IconOf(int style)
{
    using corvid::gui::MessageIcon;
    if (style & ICON_ERROR)
        return MessageIcon::Error;
    if (style & ICON_WARNING)
        return MessageIcon::Warning;
    if (style & ICON_QUESTION)
        return MessageIcon::Question;
    if (style & ICON_INFORMATION)
        return MessageIcon::Information;
    return MessageIcon::None;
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
    switch (flags & MB_TYPEMASK) {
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
    using corvid::gui::MessageIcon;
    MessageIcon icon = MessageIcon::None;
    switch (flags & MB_ICONMASK) {
    case MB_ICONERROR: icon = MessageIcon::Error; break;
    case MB_ICONQUESTION: icon = MessageIcon::Question; break;
    case MB_ICONWARNING: icon = MessageIcon::Warning; break;
    case MB_ICONINFORMATION: icon = MessageIcon::Information; break;
    default: break;
    }
    return corvid::gui::ShowMessageBoxOver([] { return corvid::gui::ActiveWindow(); }, icon, caption, text, buttons,
                                           escape);
}

} // namespace rcp::dialogs
