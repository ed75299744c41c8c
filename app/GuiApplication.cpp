#include "GuiApplication.h"

#include "corvid/GuiEnvironment.h"

#include <QApplication>

#include <cstdlib>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace qxhost {

namespace {

bool Unset(const char* name)
{
    const char* value = std::getenv(name);
    return !value || !*value;
}

} // namespace

bool DrawsUnseen()
{
    const std::string platform = corvid::HostPlatformFromEnvironment();
    return corvid::IsUnseenPlatform(platform);
}

void ChoosePlatform(bool offscreen)
{
    // Windows nobody sees (corvid::WindowsUnseen) need neither a screen nor fonts: Qt's
    // minimal platform, whose font database holds none, spares loading the system's
    // font configuration (the layout's measures are then those of no font, which only
    // a drawn window would show).
    const std::string unseen = offscreen && corvid::WindowsUnseen() ? "minimal" : "offscreen";
    const std::string platform = offscreen ? unseen : corvid::HostPlatformFromEnvironment();
    if (!platform.empty())
        ::setenv("QT_QPA_PLATFORM", platform.c_str(), 1);
}

void EnsureRuntimeFolder()
{
    if (!Unset("XDG_RUNTIME_DIR"))
        return;
    const std::string folder = "/tmp/qxhost-runtime-" + std::to_string(::getuid());
    ::mkdir(folder.c_str(), 0700);
    struct stat st {};
    if (::lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
        (st.st_mode & 0077) == 0)
        ::setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
}

std::unique_ptr<QApplication> MakeApplication(bool offscreen)
{
    if (qApp)
        return nullptr;
    ChoosePlatform(offscreen);
    EnsureRuntimeFolder();
    static int argc = 1;
    static char name[] = "qxhost";
    static char* argv[] = {name, nullptr};
    auto application = std::make_unique<QApplication>(argc, argv);
    corvid::PinGuiLook();
    return application;
}

} // namespace qxhost
