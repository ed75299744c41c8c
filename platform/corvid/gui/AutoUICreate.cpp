#include "rcp/widgets/AutoUICreate.h"

#include "ControlPeer.h"
#include "GuiSupport.h"
#include "ModuleRegistry.h"
#include "TemplateBuilder.h"
#include "sof/framework/Logger.h"

namespace rcp::widgets {

AutoUICreate::AutoUICreate() = default;
AutoUICreate::~AutoUICreate() = default;

bool AutoUICreate::createView(Composite* parent, HINSTANCE instance, int templateId)
{
    const corvid::gui::DialogTemplate* dialog = corvid::gui::FindDialogTemplate(instance, templateId);
    QWidget* parentWidget = ParentWidget(parent);
    if (!dialog || !parentWidget) {
        std::wstring module = instance ? corvid::gui::ModuleName(instance) : std::wstring(L"(none)");
        sof::framework::LoggerFactory::getLogger(L"AutoUICreate")
            ->log(1,
                  dialog ? L"[AutoUICreate#createView] No parent window for dialog template %1 of module %2"
                         : L"[AutoUICreate#createView] No dialog template %1 in module %2",
                  std::to_wstring(templateId), module);
        return false;
    }
    corvid::gui::AssertGuiThread("AutoUICreate::createView");
    for (tessel::share_ptr<Control>& control : corvid::gui::BuildTemplateControls(parentWidget, *dialog)) {
        if (control->getId() != -1)
            m_byId.emplace(control->getId(), control);
        m_controls.push_back(std::move(control));
    }
    QSize size = corvid::gui::TemplatePixelSize(*dialog);
    m_templateSize = Size{size.width(), size.height()};
    return true;
}

tessel::share_ptr<Control> AutoUICreate::findWidgetById(int id) const
{
    auto it = m_byId.find(id);
    return it == m_byId.end() ? nullptr : it->second;
}

} // namespace rcp::widgets
