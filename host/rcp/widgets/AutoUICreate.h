#pragma once

#include "rcp/dialogs/ModuleResources.h"
#include "rcp/widgets/Composite.h"
#include "tessel/share_ptr.h"

#include <map>
#include <vector>

namespace rcp::widgets {

// Builds the controls of one of a module's dialog templates into a composite.
//
// Classes: STATIC -> Label, BUTTON -> Button (group boxes -> plain Control), EDIT ->
// Text, COMBOBOX -> Combo, msctls_progress32 -> ProgressBar. Rectangles are dialog
// units, converted with the dialog font's base units; a combo's height is its list's
// height, the field itself keeps its natural height. Texts, visibility (WS_VISIBLE),
// WS_DISABLED, styles and the template's combo init data are applied.
class CORVID_API AutoUICreate {
public:
    AutoUICreate();
    ~AutoUICreate();
    AutoUICreate(const AutoUICreate&) = delete;
    AutoUICreate& operator=(const AutoUICreate&) = delete;

    // True when the template exists in the module and its controls were built. An
    // unknown template id (or a null instance or parent) answers false and logs the id
    // to the logger "AutoUICreate". Building again adds a second set of controls.
    bool createView(Composite* parent, HINSTANCE instance, int templateId);

    // The control of that id (the first, when ids repeat), null for an unknown id.
    tessel::share_ptr<Control> findWidgetById(int id) const;
    template <class T>
    tessel::share_ptr<T> findWidget(int id) const
    {
        return tessel::dynamic_share_cast<T>(findWidgetById(id));
    }

    // Every control built, in template order.
    const std::vector<tessel::share_ptr<Control>>& getControls() const { return m_controls; }
    // The template's own size in pixels.
    Size getTemplateSize() const { return m_templateSize; }

private:
    std::vector<tessel::share_ptr<Control>> m_controls;
    std::multimap<int, tessel::share_ptr<Control>> m_byId;
    Size m_templateSize;
};

} // namespace rcp::widgets
