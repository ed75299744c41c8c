#pragma once

// Drives a wizard in its container as a person would, when no person is there (qxhost
// new without a window, the wizard bench, tests): it picks list items so that the
// pages' reactions to a pick run, clicks the radio of a project stage, presses a page's
// browse button, and answers the modal windows the wizard opens meanwhile (the password
// dialog gets the password typed in). Platform code only; the user-interface thread.
// Where UiDriver answers modal windows step by step, this works on the page shown.

#include "corvid/WizardDialog.h"
#include "rcp/wizard/DialogSettings.h"
#include "sof/framework/Export.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QComboBox;
class QWidget;

namespace corvid {

// A project stage of the new bill project wizards and the text of the radio that
// chooses it on a type page.
struct StageRadio {
    const wchar_t* stage;
    const wchar_t* radio;
};
// The five stages in their order: 工程量清单, 招标控制价, 工程量清单导招标, 投标报价,
// 工程量清单导投标.
CORVID_API const std::vector<StageRadio>& StageRadios();
// True for the two stages that import a bill of quantities.
CORVID_API bool IsImportStage(const std::wstring& stage);

// The text as it is compared with a list's items: every kind of dash and minus
// (U+2010–U+2015, U+2212, U+FE58, U+FE63, U+FF0D) as '-', full-width forms
// (U+FF01–U+FF5E) as their ASCII characters and the ideographic space as ' ', so that
// "3000-3500m" typed on a keyboard matches the list's "3000–3500m".
CORVID_API std::wstring FoldedForMatching(const std::wstring& text);

// A drop-down list of a page and the key of its label.
struct LabelledList {
    // The text of the nearest label on the same row left of the list, without the
    // mnemonic and the colon ("工程所在地：" -> "工程所在地"); "" when there is none.
    std::wstring label;
    QComboBox* list = nullptr;
};

class CORVID_API WizardDriver {
public:
    // The dialog's wizard writes its values into settings (its dialog settings).
    WizardDriver(WizardDialog& dialog, rcp::wizard::DialogSettings& settings);

    // The lists the current page shows, in the page's order, each with its label.
    std::vector<LabelledList> lists() const;
    // The item texts of a list, in order.
    static std::vector<std::wstring> items(QComboBox* list);
    // The item the user meant: the one written exactly so, else the only one that
    // differs only in FoldedForMatching; -1 for none or several.
    static int findItem(QComboBox* list, const std::wstring& value);
    // Chooses the item as the user does, so that the page hears the pick.
    static void pick(QComboBox* list, int index);
    // Types the text into an editable list's field as the user does, so that the page
    // hears it; false for a drop-down list, which takes only its items.
    static bool type(QComboBox* list, const std::wstring& text);
    // True for a list whose choice only the user makes (Combo::setExplicitChoice).
    static bool isExplicitChoice(QComboBox* list);
    // A list the current page left without a choice (nothing remembered yet) gets its
    // first item, picked as a user picks it, in the page's order, until none is left:
    // a pick may refill the lists after it. An editable list with a text of its own
    // keeps it, and a list whose choice only the user makes stays empty.
    void chooseFirstWhereEmpty();
    // The list among these whose choice the page writes under the settings key (a key
    // of the project rather than the label's text, "工程类别" for "项目划分"): each list
    // is changed in turn, quietly, and the page asked to write its values as it does
    // when the user goes back; the list whose change reaches the key is the one. Every
    // list is set back. Null when none is, or the page has no previous page.
    QComboBox* listWritingKey(const std::wstring& key, const std::vector<LabelledList>& lists);

    // The stages whose radios the current page shows, in the order of StageRadios.
    std::vector<std::wstring> offeredStages() const;
    // Clicks the radio of the stage on the current page; false when it shows none.
    bool chooseStage(const std::wstring& stage);
    // True when the current page shows an enabled browse button ("浏览…").
    bool canBrowse() const;
    // Clicks that button; false when the page shows none. The file dialog that opens is
    // answered by whoever answers it (the file dialog service's queued answer, or a
    // person).
    bool pressBrowse();

    WizardDialog& dialog() const { return m_dialog; }

private:
    WizardDialog& m_dialog;
    rcp::wizard::DialogSettings& m_settings;
};

// Answers the modal windows a wizard opens while it is driven: a password dialog (a
// window with a password field) gets the password typed and its default button pressed,
// once; a password dialog that comes back after a wrong one, one that asks when no
// password was given, and any other window that waits longer than the patience are
// closed, so that a run never hangs. A window that only shows progress (no field, no
// enabled button) is left alone. Message boxes are not its business (see
// SetAnswerer). Construct on the user-interface thread before the wizard runs.
class CORVID_API ModalAnswerer {
public:
    struct Options {
        std::optional<std::wstring> password;
        int patienceMilliseconds = 30000;
        // Told the title of every window closed for its patience.
        std::function<void(const std::wstring& title)> closedUnanswered;
    };
    explicit ModalAnswerer(Options options);
    ~ModalAnswerer();
    ModalAnswerer(const ModalAnswerer&) = delete;
    ModalAnswerer& operator=(const ModalAnswerer&) = delete;

    enum class Problem {
        None,
        WrongPassword,  // the password dialog came back after the password was typed
        PasswordNeeded, // a password dialog asked and no password was given
    };
    // Why the last password dialog was closed unanswered; None while nothing was.
    Problem problem() const;

    struct State;

private:
    std::unique_ptr<State> m_state;
};

} // namespace corvid
