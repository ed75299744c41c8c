#pragma once

// Style bits of the host's widgets and message boxes. A widget takes the bits that
// make sense for its class and ignores the others.

namespace rcp::widgets {

inline constexpr int NONE = 0;
inline constexpr int MULTI = 1 << 1;      // Text: several lines
inline constexpr int SINGLE = 1 << 2;     // Text: one line (the default)
inline constexpr int DROP_DOWN = 1 << 2;  // Combo: editable field with a list
inline constexpr int READ_ONLY = 1 << 3;  // Text: not editable; Combo: a drop-down list
inline constexpr int PUSH = 1 << 3;       // Button: push button (the default)
inline constexpr int RADIO = 1 << 4;      // Button: radio button
inline constexpr int CHECK = 1 << 5;      // Button: check box
inline constexpr int WRAP = 1 << 6;       // Label, Text: wrap long lines
inline constexpr int H_SCROLL = 1 << 8;
inline constexpr int V_SCROLL = 1 << 9;
inline constexpr int BORDER = 1 << 11;
inline constexpr int LEFT = 1 << 14;
inline constexpr int RIGHT = 1 << 17;
inline constexpr int PASSWORD = 1 << 22;  // Text: typed characters are masked
inline constexpr int CENTER = 1 << 24;

// Message box icons and buttons; MessageBoxW::open answers one of the button bits.
inline constexpr int ICON_ERROR = 1;
inline constexpr int ICON_INFORMATION = 1 << 1;
inline constexpr int ICON_QUESTION = 1 << 2;
inline constexpr int ICON_WARNING = 1 << 3;
inline constexpr int OK = 1 << 5;
inline constexpr int YES = 1 << 6;
inline constexpr int NO = 1 << 7;
inline constexpr int CANCEL = 1 << 8;
inline constexpr int ABORT = 1 << 9;
inline constexpr int RETRY = 1 << 10;
inline constexpr int IGNORE = 1 << 11;

// Theme class that paints a composite (and what it contains) on white.
inline constexpr const wchar_t* THEME_BACKGROUND_WHITE = L"rcp.BackgroundWhiteComposite";

} // namespace rcp::widgets
