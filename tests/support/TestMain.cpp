#include "TestEnv.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    qxtest::IsolateHostFolders();
    return RUN_ALL_TESTS();
}
