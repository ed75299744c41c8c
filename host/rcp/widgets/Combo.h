#pragma once

#include "rcp/widgets/Control.h"

#include <vector>

namespace rcp::widgets {

// A combo box: READ_ONLY gives a drop-down list (the user can only pick an item),
// DROP_DOWN an editable field with a list.
class CORVID_API Combo : public Control {
public:
    Combo(Composite* parent, int style);
    ~Combo() override;

    bool isDropDownList() const;

    void add(const std::wstring& item);
    void setItems(const std::vector<std::wstring>& items);
    std::vector<std::wstring> getItems() const;
    // "" for an index out of range.
    std::wstring getItem(int index) const;
    int getItemCount() const;
    void removeAll();
    // Index of the first item equal to the text (exact comparison), -1 when none.
    int indexOf(const std::wstring& item) const;

    // Selects the item; an index out of range clears the selection.
    void select(int index);
    void deselectAll();
    // -1 when nothing is selected.
    int getSelectionIndex() const;

    // The shown value: the selected item of a drop-down list ("" when none), the
    // field's text of an editable combo.
    std::wstring getText() const override;
    // Drop-down list: selects the first item equal to the text, or clears the
    // selection (the combo shows "") when no item equals it. Editable combo: sets the
    // field's text. Reports nothing to the listeners.
    void setText(const std::wstring& text) override;

    // Width in pixels of the open list (CB_SETDROPPEDWIDTH): the list is never
    // narrower than the combo itself. getDroppedWidth answers what was set, 0 when
    // never set.
    void setDroppedWidth(int width);
    int getDroppedWidth() const;

    // A list whose choice only the user makes: whatever fills empty lists on a user's
    // behalf (a script's driver) leaves it empty, for the user to name. Off by default.
    void setExplicitChoice(bool explicitChoice);
    bool getExplicitChoice() const;

    // Platform use: the handle of an existing window.
    explicit Combo(std::unique_ptr<ControlPeer> peer);

private:
    int m_droppedWidth = 0;
};

} // namespace rcp::widgets
