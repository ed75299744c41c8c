#pragma once

// Asks for a project's password (or its read-only password) in dialog template 125
// with the title chrome. The typed text is compared with the stored verifier; a wrong
// one keeps the dialog open after a warning. The verifier is never shown, logged or
// written anywhere.

#include "lintel/CTitleDialogImpl.h"

#include <string>

class CSetProjectPassWordDlg : public lintel::CTitleDialogImpl {
public:
    CSetProjectPassWordDlg(const std::wstring& expectedVerifier, bool readOnly);
    ~CSetProjectPassWordDlg() override;

    // Shows the dialog modally over the active window; answers 1 (accepted) or 2.
    int Show();
    bool IsAccepted() const { return m_accepted; }

protected:
    void OnInitDialog() override;
    bool OnCommand(int id) override;

private:
    std::wstring m_expected;
    bool m_accepted = false;
};
