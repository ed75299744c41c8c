#include "corvid/TemplateRender.h"

#include "GuiSupport.h"
#include "ModuleRegistry.h"
#include "TemplateBuilder.h"

#include <QWidget>

namespace corvid {

std::vector<DialogTemplateInfo> ListDialogTemplates()
{
    std::vector<DialogTemplateInfo> list;
    for (rcp::HINSTANCE instance : gui::RegisteredInstances())
        for (int id : gui::DialogTemplateIds(instance))
            if (const gui::DialogTemplate* dialog = gui::FindDialogTemplate(instance, id))
                list.push_back({id, gui::ModuleName(instance), dialog->caption, dialog->cx, dialog->cy});
    return list;
}

bool RenderDialogTemplate(int templateId, const std::string& posixPngPath, std::wstring& error)
{
    if (!gui::IsGuiThread()) {
        error = L"只能在用户界面线程上绘制";
        return false;
    }
    const gui::DialogTemplate* dialog = nullptr;
    for (rcp::HINSTANCE instance : gui::RegisteredInstances())
        if (!dialog)
            dialog = gui::FindDialogTemplate(instance, templateId);
    if (!dialog) {
        error = L"没有模块有编号为 " + std::to_wstring(templateId) + L" 的对话框模板";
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
