#include "GuiTest.h"

#include "corvid/GuiEnvironment.h"

#include <cstdlib>

namespace {

using corvid::Answerer;

// Display (X11, Wayland, none) x platform asked for x the script switch: the platform
// the host starts Qt with, and whether a person then answers its windows. The platform
// Qt picks itself with a display is the display's own.
TEST(InteractionDecision, APersonAnswersWhereTheWindowsCanBeSeenUnlessAScriptAsks)
{
    struct Row {
        const char* name;
        bool x11;
        bool wayland;
        const char* requested;
        bool scriptSwitch;
        const char* platform;
        bool person;
    };
    const Row rows[] = {
        {"X11 display, Qt chooses", true, false, "", false, "", true},
        {"X11 display, Qt chooses, switch", true, false, "", true, "", false},
        {"X11 display, xcb", true, false, "xcb", false, "xcb", true},
        {"X11 display, xcb, switch", true, false, "xcb", true, "xcb", false},
        {"X11 display, offscreen", true, false, "offscreen", false, "offscreen", false},
        {"X11 display, minimal", true, false, "minimal", false, "minimal", false},
        {"Wayland display, Qt chooses", false, true, "", false, "", true},
        {"Wayland display, wayland", false, true, "wayland", false, "wayland", true},
        {"Wayland display, xcb without X11", false, true, "xcb", false, "offscreen", false},
        {"no display, Qt would choose", false, false, "", false, "offscreen", false},
        {"no display, xcb", false, false, "xcb", false, "offscreen", false},
        {"no display, wayland-egl", false, false, "wayland-egl", false, "offscreen", false},
        {"no display, offscreen", false, false, "offscreen", false, "offscreen", false},
        {"no display, a framebuffer", false, false, "linuxfb", false, "linuxfb", true},
        {"no display, a framebuffer, switch", false, false, "linuxfb", true, "linuxfb", false},
    };
    for (const Row& row : rows) {
        const std::string platform = corvid::HostPlatform(row.x11, row.wayland, row.requested);
        EXPECT_EQ(platform, row.platform) << row.name;
        corvid::InteractionFacts facts;
        facts.application = true;
        facts.platform = !platform.empty() ? platform : row.x11 ? "xcb" : "wayland";
        facts.scriptSwitch = row.scriptSwitch;
        EXPECT_EQ(corvid::PersonAnswers(facts), row.person) << row.name;
    }
}

TEST(InteractionDecision, ADriverOrAScriptDecidesAloneAndWithoutAnApplicationNobodyAnswers)
{
    struct Row {
        const char* name;
        bool application;
        const char* platform;
        bool scriptSwitch;
        Answerer answerer;
        bool person;
    };
    const Row rows[] = {
        {"driver offscreen", true, "offscreen", false, Answerer::Driver, true},
        {"driver despite the switch", true, "offscreen", true, Answerer::Driver, true},
        {"script on a display", true, "xcb", false, Answerer::Script, false},
        {"no application", false, "", false, Answerer::Decide, false},
        {"no application, driver", false, "", false, Answerer::Driver, false},
    };
    for (const Row& row : rows) {
        corvid::InteractionFacts facts{row.application, row.platform, row.scriptSwitch, row.answerer};
        EXPECT_EQ(corvid::PersonAnswers(facts), row.person) << row.name;
    }
}

// The decision is taken when asked, from the application now running: never kept from
// before it existed, and the switch is read each time.
TEST(InteractionDecision, IsTakenFromTheRunningApplicationEachTime)
{
    corvid::InteractionFacts facts = corvid::CurrentInteractionFacts();
    EXPECT_TRUE(facts.application);
    EXPECT_EQ(facts.platform, "offscreen");
    EXPECT_EQ(facts.answerer, Answerer::Driver) << "the test main lets the UiDriver answer";
    EXPECT_FALSE(corvid::IsNonInteractive());

    corvid::SetAnswerer(Answerer::Decide);
    EXPECT_TRUE(corvid::IsNonInteractive()) << "offscreen nobody sees the windows";
    corvid::SetAnswerer(Answerer::Driver);
    ::setenv("QX_NONINTERACTIVE", "1", 1);
    EXPECT_TRUE(corvid::CurrentInteractionFacts().scriptSwitch);
    ::unsetenv("QX_NONINTERACTIVE");
    EXPECT_FALSE(corvid::CurrentInteractionFacts().scriptSwitch);
}

} // namespace
