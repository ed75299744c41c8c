#include "lintel/CTitleDialogImpl.h"

#include "GuiSupport.h"
#include "ImagePeer.h"
#include "ModuleDialogPeer.h"
#include "TitleBanner.h"

namespace lintel {

namespace {

TitleBanner* BannerOf(rcp::dialogs::ModuleDialogPeer* peer)
{
    if (!peer || !peer->client)
        return nullptr;
    return peer->client->findChild<TitleBanner*>(QStringLiteral("lintel.banner"), Qt::FindDirectChildrenOnly);
}

} // namespace

CTitleDialogImpl::CTitleDialogImpl() = default;
CTitleDialogImpl::~CTitleDialogImpl() = default;

void CTitleDialogImpl::SetTitleText(const std::wstring& title)
{
    m_title = title;
    Refresh();
}

void CTitleDialogImpl::SetPromptLines(const std::vector<std::wstring>& lines)
{
    m_prompts = lines;
    Refresh();
}

void CTitleDialogImpl::AddPromptLine(const std::wstring& line)
{
    m_prompts.push_back(line);
    Refresh();
}

void CTitleDialogImpl::SetTitleIcon(const tessel::share_ptr<rcp::widgets::Image>& icon)
{
    m_icon = icon;
    Refresh();
}

void CTitleDialogImpl::OnCreateChrome()
{
    if (!peer() || !peer()->client || BannerOf(peer()))
        return;
    auto* banner = new TitleBanner(peer()->client);
    banner->place();
    banner->show();
    Refresh();
}

void CTitleDialogImpl::Refresh()
{
    TitleBanner* banner = BannerOf(peer());
    if (!banner)
        return;
    QStringList prompts;
    for (const std::wstring& line : m_prompts)
        prompts << corvid::gui::Q(line);
    banner->setTexts(corvid::gui::Q(m_title), prompts);
    banner->setIcon(m_icon && !m_icon->isNull() ? m_icon->peer()->picture() : QImage());
}

} // namespace lintel
