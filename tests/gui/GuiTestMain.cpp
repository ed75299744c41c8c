#include "TestEnv.h"
#include "corvid/GuiEnvironment.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>

int main(int argc, char** argv)
{
    // Discovery runs without the test environment: always headless.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    testing::InitGoogleTest(&argc, argv);
    qxtest::IsolateHostFolders();
    std::string runtime = qxtest::IsolatedUserFolder() + "/runtime";
    ::mkdir(runtime.c_str(), 0700);
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        qputenv("XDG_RUNTIME_DIR", runtime.c_str());
    QApplication application(argc, argv);
    corvid::PinGuiLook();
    // Offscreen, the tests' UiDriver answers every window the code opens.
    corvid::SetAnswerer(corvid::Answerer::Driver);
    return RUN_ALL_TESTS();
}
