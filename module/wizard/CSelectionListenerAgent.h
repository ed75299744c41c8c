#pragma once

#include "rcp/widgets/SelectionListener.h"

// Passes a widget's selection events on to a page. The widgets share the agent; the
// page, owned by its wizard, is never handed to a widget.
class CSelectionListenerAgent : public rcp::widgets::SelectionListener {
public:
    explicit CSelectionListenerAgent(rcp::widgets::SelectionListener* target) : m_target(target) {}

    void widgetSelected(rcp::widgets::SelectionEvent& event) override { m_target->widgetSelected(event); }
    void widgetDefaultSelected(rcp::widgets::SelectionEvent& event) override
    {
        m_target->widgetDefaultSelected(event);
    }
    void widgetModified(rcp::widgets::SelectionEvent& event) override { m_target->widgetModified(event); }

private:
    rcp::widgets::SelectionListener* m_target;
};
