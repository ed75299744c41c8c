#include "TemplateBuilder.h"

#include "ControlPeer.h"
#include "DropDownList.h"
#include "GuiSupport.h"
#include "rcp/widgets/Button.h"
#include "rcp/widgets/Combo.h"
#include "rcp/widgets/Label.h"
#include "rcp/widgets/ProgressBar.h"
#include "rcp/widgets/Text.h"

#include <QAbstractItemView>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>

namespace corvid::gui {

using namespace rc;
using rcp::widgets::Control;
using rcp::widgets::MakePeer;

namespace {

QWidget* MakeStatic(QWidget* parent, const DialogItem& item)
{
    auto* label = new QLabel(parent);
    std::uint32_t type = item.style & SS_TYPEMASK;
    if (type == SS_BLACKFRAME) {
        label->setFrameShape(QFrame::Box);
        label->setLineWidth(1);
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, Qt::black);
        label->setPalette(palette);
        label->setAlignment(Qt::AlignCenter);
        return label;
    }
    if (type == SS_ICON || type == SS_BITMAP) {
        label->setAlignment(Qt::AlignCenter);
        return label;
    }
    label->setText(Q(item.text));
    label->setTextFormat(Qt::PlainText);
    Qt::Alignment horizontal = type == SS_CENTER ? Qt::AlignHCenter : type == SS_RIGHT ? Qt::AlignRight : Qt::AlignLeft;
    bool centreVertically = (item.style & SS_CENTERIMAGE) != 0;
    label->setAlignment(horizontal | (centreVertically ? Qt::AlignVCenter : Qt::AlignTop));
    label->setWordWrap(type != SS_LEFTNOWORDWRAP && !centreVertically);
    if (item.style & WS_BORDER)
        label->setFrameShape(QFrame::Box);
    return label;
}

QWidget* MakeButton(QWidget* parent, const DialogItem& item)
{
    switch (item.style & BS_TYPEMASK) {
    case BS_GROUPBOX: {
        auto* group = new QGroupBox(Q(item.text), parent);
        group->setFlat(false);
        return group;
    }
    case BS_AUTORADIOBUTTON:
        return new QRadioButton(Q(item.text), parent);
    case BS_AUTOCHECKBOX:
        return new QCheckBox(Q(item.text), parent);
    default: {
        auto* push = new QPushButton(Q(item.text), parent);
        push->setAutoDefault(false);
        push->setDefault((item.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON);
        return push;
    }
    }
}

QWidget* MakeEdit(QWidget* parent, const DialogItem& item)
{
    bool frame = (item.style & WS_BORDER) || (item.exStyle & (WS_EX_CLIENTEDGE | WS_EX_STATICEDGE));
    Qt::Alignment horizontal =
        (item.style & ES_CENTER) ? Qt::AlignHCenter : (item.style & ES_RIGHT) ? Qt::AlignRight : Qt::AlignLeft;
    if (item.style & ES_MULTILINE) {
        auto* edit = new QPlainTextEdit(parent);
        edit->setPlainText(Q(item.text));
        edit->setReadOnly(item.style & ES_READONLY);
        edit->setLineWrapMode((item.style & (ES_AUTOHSCROLL | WS_HSCROLL)) ? QPlainTextEdit::NoWrap
                                                                           : QPlainTextEdit::WidgetWidth);
        edit->setVerticalScrollBarPolicy((item.style & WS_VSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
        edit->setHorizontalScrollBarPolicy((item.style & WS_HSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
        if (!frame)
            edit->setFrameShape(QFrame::NoFrame);
        return edit;
    }
    auto* edit = new QLineEdit(Q(item.text), parent);
    edit->setReadOnly(item.style & ES_READONLY);
    edit->setFrame(frame);
    edit->setAlignment(horizontal | Qt::AlignVCenter);
    if (item.style & ES_PASSWORD)
        edit->setEchoMode(QLineEdit::Password);
    return edit;
}

QWidget* MakeCombo(QWidget* parent, const DialogItem& item)
{
    auto* combo = new DropDownList(parent);
    if ((item.style & CBS_TYPEMASK) == CBS_DROPDOWN)
        combo->makeEditable();
    combo->setInsertPolicy(QComboBox::NoInsert);
    for (const std::wstring& text : item.initStrings)
        combo->addItem(Q(text));
    combo->setCurrentIndex(-1);
    return combo;
}

tessel::share_ptr<Control> HandleFor(QWidget* widget, const DialogItem& item)
{
    if (item.className == L"STATIC")
        return std::make_shared<rcp::widgets::Label>(MakePeer(widget));
    if (item.className == L"BUTTON") {
        if ((item.style & BS_TYPEMASK) == BS_GROUPBOX)
            return std::make_shared<Control>(MakePeer(widget));
        return std::make_shared<rcp::widgets::Button>(MakePeer(widget));
    }
    if (item.className == L"EDIT")
        return std::make_shared<rcp::widgets::Text>(MakePeer(widget));
    if (item.className == L"COMBOBOX")
        return std::make_shared<rcp::widgets::Combo>(MakePeer(widget));
    return std::make_shared<rcp::widgets::ProgressBar>(MakePeer(widget));
}

} // namespace

QSize TemplatePixelSize(const DialogTemplate& dialog)
{
    return QSize(DluToPixelsX(dialog.cx), DluToPixelsY(dialog.cy));
}

std::vector<tessel::share_ptr<Control>> BuildTemplateControls(QWidget* parent, const DialogTemplate& dialog)
{
    AssertGuiThread("BuildTemplateControls");
    std::vector<tessel::share_ptr<Control>> handles;
    QFont font = DialogFont(&dialog);
    QButtonGroup* radioGroup = nullptr;
    for (const DialogItem& item : dialog.items) {
        QWidget* widget = nullptr;
        if (item.className == L"STATIC")
            widget = MakeStatic(parent, item);
        else if (item.className == L"BUTTON")
            widget = MakeButton(parent, item);
        else if (item.className == L"EDIT")
            widget = MakeEdit(parent, item);
        else if (item.className == L"COMBOBOX")
            widget = MakeCombo(parent, item);
        else {
            auto* bar = new QProgressBar(parent);
            bar->setRange(0, 100);
            bar->setValue(0);
            bar->setTextVisible(false);
            widget = bar;
        }
        // A control inherits its parent's font; setting an equal one again would only
        // make each list build its pop-up at once (Qt answers a font change so).
        if (widget->font() != font)
            widget->setFont(font);
        widget->setProperty("qx.id", item.id);
        widget->setProperty("qx.class", Q(item.className));
        widget->setProperty("qx.style", static_cast<uint>(item.style));
        widget->setFocusPolicy((item.style & WS_TABSTOP) ? Qt::StrongFocus
                               : qobject_cast<QLabel*>(widget) ? Qt::NoFocus
                                                                : Qt::ClickFocus);

        // A WS_GROUP control closes the radio group before it; a run of radios gets one.
        if (item.style & WS_GROUP)
            radioGroup = nullptr;
        if (auto* radio = qobject_cast<QRadioButton*>(widget)) {
            if (!radioGroup) {
                radioGroup = new QButtonGroup(parent);
                radioGroup->setExclusive(true);
            }
            radio->setAutoExclusive(false);
            radioGroup->addButton(radio);
        }

        int x = DluToPixelsX(item.x), y = DluToPixelsY(item.y);
        int cx = DluToPixelsX(item.cx), cy = DluToPixelsY(item.cy);
        if (auto* combo = qobject_cast<QComboBox*>(widget)) {
            // The template gives the height with the list open; the field keeps its own.
            int field = combo->sizeHint().height();
            int row = std::max(1, combo->fontMetrics().height() + 4);
            combo->setMaxVisibleItems(std::max(1, (cy - field) / row));
            cy = field;
        }
        widget->setGeometry(x, y, cx, cy);
        widget->setEnabled(!(item.style & WS_DISABLED));
        widget->setVisible((item.style & WS_VISIBLE) != 0);
        handles.push_back(HandleFor(widget, item));
    }
    return handles;
}

} // namespace corvid::gui
