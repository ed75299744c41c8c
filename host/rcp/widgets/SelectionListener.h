#pragma once

#include "sof/framework/IObject.h"

namespace rcp::widgets {

class Control;

// What a control reports when the user selects it. The widget is the control that
// reports (the same object the module holds); it is null in an event the module
// makes itself without a widget.
struct SelectionEvent {
    Control* widget = nullptr;
    int detail = 0;
};

// Receives the user's clicks on buttons, choices in combos and what the user types in
// a combo's edit field. A change made by the program (setSelection, setText, select)
// reports nothing.
class CORVID_API SelectionListener : public virtual sof::framework::IObject {
public:
    // A button was clicked, or another item was chosen in a combo's list.
    virtual void widgetSelected(SelectionEvent& event) = 0;
    // Enter was pressed in a combo's edit field.
    virtual void widgetDefaultSelected(SelectionEvent& event) = 0;
    // The user changed the text of a combo's edit field (each change, as typed).
    virtual void widgetModified(SelectionEvent&) {}
};

} // namespace rcp::widgets
