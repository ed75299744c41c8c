#pragma once

namespace rcp::widgets {

// Pixels, relative to the parent's client area.
struct Rect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const Rect&) const = default;
};

struct Size {
    int width = 0;
    int height = 0;
    bool operator==(const Size&) const = default;
};

// 0x00BBGGRR, as a Windows COLORREF: 0xFFFFFF is white, 0x0000FF red.
using Color = unsigned int;

constexpr Color MakeColor(unsigned red, unsigned green, unsigned blue)
{
    return (red & 0xFFu) | ((green & 0xFFu) << 8) | ((blue & 0xFFu) << 16);
}

} // namespace rcp::widgets
