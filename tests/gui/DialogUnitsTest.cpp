#include "corvid/GuiEnvironment.h"

#include <gtest/gtest.h>

namespace {

TEST(DialogUnits, MulDivRoundsHalfAwayFromZero)
{
    struct Row {
        int number, numerator, denominator, expected;
    };
    const Row rows[] = {
        {107, 6, 4, 161},  // 160.5: truncating would give 160
        {172, 13, 8, 280}, // 279.5
        {1, 13, 8, 2},     // 1.625
        {3, 13, 8, 5},     // 4.875
        {11, 6, 4, 17},    // 16.5
        {10, 6, 4, 15},    // exact
        {-107, 6, 4, -161},
        {107, -6, 4, -161},
        {-1, 1, 2, -1},    // -0.5 goes away from zero
        {0, 13, 8, 0},
        {5, 1, 0, -1},     // no denominator
        {2000000, 3000, 4, 1500000000}, // the product exceeds 32 bits
    };
    for (const Row& row : rows)
        EXPECT_EQ(corvid::MulDiv(row.number, row.numerator, row.denominator), row.expected)
            << row.number << " * " << row.numerator << " / " << row.denominator;
}

TEST(DialogUnits, BaseUnitsAreFixedAndInjectable)
{
    int x = 0, y = 0;
    corvid::GetDialogBaseUnits(x, y);
    EXPECT_EQ(x, 6);
    EXPECT_EQ(y, 13);
    EXPECT_FALSE(corvid::SetDialogBaseUnits(0, 13));
    EXPECT_TRUE(corvid::SetDialogBaseUnits(7, 14));
    corvid::GetDialogBaseUnits(x, y);
    EXPECT_EQ(x, 7);
    EXPECT_EQ(y, 14);
    EXPECT_TRUE(corvid::SetDialogBaseUnits(6, 13));
}

} // namespace
