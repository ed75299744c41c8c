#pragma once

// Dialog templates in Windows resource-script syntax: the parser for the subset the
// module's templates use, and the checks that every class and style bit is one the
// builder implements. Plain C++: used at build time (corvid_rc) and at run time.
//
// Accepted: comments; "#pragma code_page(65001)" (the script is UTF-8; any other code
// page is refused); "LANGUAGE a, b"; "ID DIALOGEX x, y, cx, cy" with STYLE, EXSTYLE,
// CAPTION, FONT size, "face"[, weight, italic, charset] and LANGUAGE, then BEGIN ... END
// with the control statements CONTROL, LTEXT, RTEXT, CTEXT, PUSHBUTTON, DEFPUSHBUTTON,
// GROUPBOX, EDITTEXT and COMBOBOX; "ID DLGINIT" with CB_ADDSTRING (0x403) entries.
// Expressions combine numbers and the usual symbols with unary "-", "+" and "-" (sums,
// binding tighter than "|"), "|" and parentheses, nested at most 64 levels; every value
// fits 32 bits. In a style, "NOT x" takes the bits of x out. Texts are UTF-8 without NUL.
// An unterminated comment or text, or anything else, is an error naming the line.

#include "sof/framework/Export.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace corvid::gui {

struct DialogItem {
    // "STATIC", "BUTTON", "EDIT", "COMBOBOX" or "msctls_progress32".
    std::wstring className;
    std::wstring text;
    int id = -1;
    int x = 0, y = 0, cx = 0, cy = 0;  // dialog units
    std::uint32_t style = 0;
    std::uint32_t exStyle = 0;
    int line = 0;
    // Strings added by the template's DLGINIT data (combo boxes).
    std::vector<std::wstring> initStrings;
};

struct DialogTemplate {
    int id = 0;
    int x = 0, y = 0, cx = 0, cy = 0;  // dialog units
    std::uint32_t style = 0;
    std::uint32_t exStyle = 0;
    std::wstring caption;
    int language = 0;  // LANGID, e.g. 2052
    int fontSize = 0;  // points
    std::wstring fontName;
    int fontWeight = 400;
    bool fontItalic = false;
    int fontCharset = 1;
    std::vector<DialogItem> items;
    std::string source;  // script name
    int line = 0;
};

struct ScriptError {
    std::string source;
    int line = 0;
    std::string message;
    // "source:line: message"
    std::string describe() const;
};

// Parses a whole script; templates are appended to out. False with the first error.
CORVID_API bool ParseResourceScript(std::string_view text, const std::string& sourceName,
                                    std::vector<DialogTemplate>& out, ScriptError& error);

// Checks a parsed template against what the builder implements: known classes, style
// bits each class understands, sizes, a font. False with the first problem.
CORVID_API bool ValidateDialogTemplate(const DialogTemplate& dialog, ScriptError& error);

// Style constants the builder reads.
namespace rc {
inline constexpr std::uint32_t WS_POPUP = 0x80000000u, WS_CHILD = 0x40000000u, WS_VISIBLE = 0x10000000u,
                               WS_DISABLED = 0x08000000u, WS_CLIPSIBLINGS = 0x04000000u,
                               WS_CLIPCHILDREN = 0x02000000u, WS_CAPTION = 0x00C00000u, WS_BORDER = 0x00800000u,
                               WS_DLGFRAME = 0x00400000u, WS_VSCROLL = 0x00200000u, WS_HSCROLL = 0x00100000u,
                               WS_SYSMENU = 0x00080000u, WS_THICKFRAME = 0x00040000u, WS_GROUP = 0x00020000u,
                               WS_TABSTOP = 0x00010000u;
inline constexpr std::uint32_t DS_3DLOOK = 0x4, DS_FIXEDSYS = 0x8, DS_SETFONT = 0x40, DS_MODALFRAME = 0x80,
                               DS_CONTROL = 0x400, DS_CENTER = 0x800;
inline constexpr std::uint32_t WS_EX_TOPMOST = 0x8, WS_EX_TOOLWINDOW = 0x80, WS_EX_CLIENTEDGE = 0x200,
                               WS_EX_CONTROLPARENT = 0x10000, WS_EX_STATICEDGE = 0x20000;
inline constexpr std::uint32_t SS_LEFT = 0, SS_CENTER = 1, SS_RIGHT = 2, SS_ICON = 3, SS_BLACKFRAME = 7,
                               SS_LEFTNOWORDWRAP = 0xC, SS_BITMAP = 0xE, SS_TYPEMASK = 0x1F, SS_NOPREFIX = 0x80,
                               SS_NOTIFY = 0x100, SS_CENTERIMAGE = 0x200;
inline constexpr std::uint32_t BS_PUSHBUTTON = 0, BS_DEFPUSHBUTTON = 1, BS_AUTOCHECKBOX = 3, BS_GROUPBOX = 7,
                               BS_AUTORADIOBUTTON = 9, BS_TYPEMASK = 0xF;
inline constexpr std::uint32_t ES_CENTER = 1, ES_RIGHT = 2, ES_MULTILINE = 4, ES_PASSWORD = 0x20,
                               ES_AUTOVSCROLL = 0x40, ES_AUTOHSCROLL = 0x80, ES_NOHIDESEL = 0x100,
                               ES_READONLY = 0x800, ES_WANTRETURN = 0x1000;
inline constexpr std::uint32_t CBS_DROPDOWN = 2, CBS_DROPDOWNLIST = 3, CBS_TYPEMASK = 3, CBS_AUTOHSCROLL = 0x40,
                               CBS_HASSTRINGS = 0x200, CBS_NOINTEGRALHEIGHT = 0x400;
inline constexpr std::uint32_t PBS_SMOOTH = 1;
} // namespace rc

} // namespace corvid::gui
