#include "corvid/TemplateRender.h"

#include "GuiSupport.h"
#include "ModuleRegistry.h"
#include "TemplateBuilder.h"

#include <QWidget>

namespace corvid {

bool RenderDialogTemplate(int templateId, const std::string& posixPngPath, std::wstring& error)
{
    if (!gui::IsGuiThread()) {
        error = L"drawing needs the user interface";
        return false;
    }
    const gui::DialogTemplate* dialog = nullptr;
    for (rcp::HINSTANCE instance : gui::RegisteredInstances())
        if (!dialog)
            dialog = gui::FindDialogTemplate(instance, templateId);
    if (!dialog) {
        error = L"no module has a dialog template " + std::to_wstring(templateId);
        return false;
    }
    QWidget canvas;
    canvas.setFont(gui::DialogFont(dialog));
    canvas.setAutoFillBackground(true);
    if (!(dialog->style & gui::rc::WS_POPUP)) {
        QPalette white = canvas.palette();
        white.setColor(QPalette::Window, Qt::white);
        canvas.setPalette(white);
    }
    canvas.setFixedSize(gui::TemplatePixelSize(*dialog));
    auto controls = gui::BuildTemplateControls(&canvas, *dialog);
    return gui::SaveWidgetPicture(canvas, posixPngPath, error);
}

} // namespace corvid
