#include "tessel/Decimal.h"

#include <gtest/gtest.h>

#include <clocale>
#include <limits>
#include <string>

namespace {

using tessel::number::Decimal;

Decimal D(const char* text)
{
    Decimal value;
    EXPECT_TRUE(Decimal::Parse(std::string_view(text), value)) << text;
    return value;
}

struct ParseRow {
    const char* text;
    const char* value; // nullptr: refused
};

TEST(Decimal, ReadsPlainDecimalsAndTheExponentFormOfOlderFilesAndNothingElse)
{
    const std::string nines(400, '9');
    const ParseRow rows[] = {
        {"1260", "1260"},
        {"28.60", "28.6"},
        {"-0.5", "-0.5"},
        {".5", "0.5"},
        {"5.", "5"},
        {" +12 ", "12"},
        {"007.50", "7.5"},
        {"5e+05", "500000"},
        {"8.72E9", "8720000000"},
        {"1.5e-3", "0.0015"},
        {"-0", "0"},
        {"0.0000000000005", "0.000000000001"},  // the thirteenth decimal rounds half away
        {"0.0000000000004", "0"},
        {"0.00000000000009", "0"},
        {"99999999999999999999999999", "99999999999999999999999999"}, // 26 digits
        {"100000000000000000000000000", nullptr},                   // 27
        {nines.c_str(), nullptr},
        {"1e400", nullptr},
        {"1e-400", "0"},
        {"NaN", nullptr},
        {"nan", nullptr},
        {"inf", nullptr},
        {"-Infinity", nullptr},
        {"0x10", nullptr},
        {"1,5", nullptr},
        {"1.2.3", nullptr},
        {"", nullptr},
        {"   ", nullptr},
        {"-", nullptr},
        {".", nullptr},
        {"1e", nullptr},
        {"12abc", nullptr},
        {"+-1", nullptr},
        {"１２", nullptr}, // full-width digits are no number of a file
    };
    for (const ParseRow& row : rows) {
        Decimal value = Decimal::FromInteger(42);
        const bool read = Decimal::Parse(std::string_view(row.text), value);
        if (!row.value) {
            EXPECT_FALSE(read) << row.text;
            EXPECT_EQ(value, Decimal::FromInteger(42)) << "a refusal keeps the value: " << row.text;
        } else {
            ASSERT_TRUE(read) << row.text;
            EXPECT_EQ(value.ToString(), row.value) << row.text;
        }
    }
    Decimal wide;
    ASSERT_TRUE(Decimal::Parse(std::wstring_view(L"１２"), wide) == false);
    ASSERT_TRUE(Decimal::Parse(std::wstring_view(L" 1.25 "), wide));
    EXPECT_EQ(wide.ToString(), "1.25");
}

TEST(Decimal, RoundsHalfAwayFromZeroAtEveryMagnitude)
{
    struct Row {
        const char* value;
        int decimals;
        const char* rounded;
    };
    const Row rows[] = {
        {"1.005", 2, "1.01"},
        {"2.675", 2, "2.68"},
        {"-2.675", 2, "-2.68"},
        {"0.125", 2, "0.13"},
        {"0.124999999999", 2, "0.12"},
        {"-0.005", 2, "-0.01"},
        {"-0.004", 2, "0.00"},
        {"999.995", 2, "1000.00"},
        {"10000000000.004", 2, "10000000000.00"},
        {"10000000000.005", 2, "10000000000.01"},
        {"999999999.995", 2, "1000000000.00"},
        {"123456789012.345", 2, "123456789012.35"},
        {"1234567890123.455", 2, "1234567890123.46"},
        {"123456789012345.675", 2, "123456789012345.68"},
        {"999999999999999.995", 2, "1000000000000000.00"},
        {"999999999999999.994", 2, "999999999999999.99"},
        {"100000000000000000", 2, "100000000000000000.00"},
        {"28.6049", 2, "28.60"},
        {"28.605", 2, "28.61"},
        {"28.605", 0, "29"},
        {"1.2345", 3, "1.235"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(D(row.value).ToString(row.decimals), row.rounded) << row.value;
    EXPECT_EQ(D("2.675").Rounded(2), D("2.68"));
    EXPECT_EQ(D("1e17").ToString(), "100000000000000000");
}

// The shortest text is written in 64-bit steps while the value × 10^12 fits 64 bits and in
// 128-bit steps above: both sides of that edge, and the fixed form with its zeros cut.
TEST(Decimal, ShortestTextIsTheFixedTextWithoutTrailingZerosOnBothSidesOfSixtyFourBits)
{
    const struct {
        const char* value;
        const char* shortest;
    } rows[] = {
        {"18446744.073709551615", "18446744.073709551615"}, // 2^64 - 1 units of 10^-12
        {"18446744.073709551616", "18446744.073709551616"}, // 2^64
        {"-18446744.073709551616", "-18446744.073709551616"},
        {"18446744.07", "18446744.07"},
        {"18446745", "18446745"},
        {"-0.5", "-0.5"},
        {"0.000000000001", "0.000000000001"},
        {"99999999999999999999999999.999999999999", "99999999999999999999999999.999999999999"},
        {"0", "0"},
    };
    for (const auto& row : rows) {
        const Decimal value = D(row.value);
        EXPECT_EQ(value.ToString(), row.shortest) << row.value;
        std::string fixed = value.ToString(Decimal::kDecimals);
        fixed.erase(fixed.find_last_not_of('0') + 1);
        if (fixed.back() == '.')
            fixed.pop_back();
        EXPECT_EQ(value.ToString(), fixed) << row.value;
        EXPECT_EQ(value.ToWString(), std::wstring(fixed.begin(), fixed.end())) << row.value;
    }
}

TEST(Decimal, ArithmeticIsExactAndSaysWhenAResultLeavesTheRange)
{
    Decimal r;
    ASSERT_TRUE(Decimal::Multiply(D("1260"), D("28.60"), r));
    EXPECT_EQ(r.ToString(), "36036");
    ASSERT_TRUE(Decimal::Multiply(D("3"), D("0.335"), r));
    EXPECT_EQ(r.ToString(2), "1.01") << "1.005 exactly, where doubles give 1.00499...";
    ASSERT_TRUE(Decimal::Add(D("0.1"), D("0.2"), r));
    EXPECT_EQ(r, D("0.3"));
    ASSERT_TRUE(Decimal::Subtract(D("0.3"), D("0.1"), r));
    EXPECT_EQ(r, D("0.2"));
    ASSERT_TRUE(Decimal::Multiply(D("-4177308.70"), D("2.6"), r));
    EXPECT_EQ(r.ToString(), "-10861002.62");
    ASSERT_TRUE(Decimal::Divide(D("1"), D("3"), r));
    EXPECT_EQ(r.ToString(), "0.333333333333");
    ASSERT_TRUE(Decimal::Divide(D("2"), D("3"), r));
    EXPECT_EQ(r.ToString(), "0.666666666667");
    ASSERT_TRUE(Decimal::Divide(D("-1"), D("8"), r));
    EXPECT_EQ(r.ToString(), "-0.125");
    ASSERT_TRUE(Decimal::Divide(D("123456789012345.67"), D("100"), r));
    EXPECT_EQ(r.ToString(), "1234567890123.4567");
    ASSERT_TRUE(Decimal::Multiply(D("99999999999999999999"), D("0.000001"), r));
    EXPECT_EQ(r.ToString(), "99999999999999.999999");
    // Large by large: the product needs more than 128 bits before the scale comes off.
    ASSERT_TRUE(Decimal::Multiply(D("1000000000000"), D("1000000000000"), r));
    EXPECT_EQ(r.ToString(), "1000000000000000000000000");
    ASSERT_TRUE(Decimal::Divide(D("1000000000000000000000000"), D("0.001"), r) == false) << "10^27 is out of range";
    // Each way the quotient is found: a numerator of 128 bits, a divisor of one limb, and
    // both wide.
    ASSERT_TRUE(Decimal::Divide(D("7"), D("3"), r));
    EXPECT_EQ(r.ToString(), "2.333333333333");
    ASSERT_TRUE(Decimal::Divide(D("10000000000000000000000"), D("3"), r));
    EXPECT_EQ(r.ToString(), "3333333333333333333333.333333333333");
    ASSERT_TRUE(Decimal::Divide(D("100000000000000000000"), D("123456789.123456789"), r));
    EXPECT_EQ(r.ToString(), "810000006561.000060515101");
    ASSERT_TRUE(Decimal::Divide(D("100000000000000000000"), D("100000000"), r));
    EXPECT_EQ(r.ToString(), "1000000000000");

    const Decimal big = D("99999999999999999999999999");
    r = D("7");
    EXPECT_FALSE(Decimal::Add(big, D("1"), r));
    EXPECT_FALSE(Decimal::Subtract(-big, D("1"), r));
    EXPECT_FALSE(Decimal::Multiply(big, D("10"), r));
    EXPECT_FALSE(Decimal::Divide(D("1"), Decimal(), r));
    EXPECT_EQ(r, D("7")) << "a failed operation leaves the result as it was";
    ASSERT_TRUE(Decimal::Multiply(big, D("-1"), r));
    EXPECT_EQ(r, -big);
}

// Magnitudes of 64 bits are multiplied, and divided by a whole number, in 64-bit steps;
// the rest as before: the twelfth decimal rounds half away from zero on each side of
// that edge, and the sign follows.
TEST(Decimal, ProductsAndQuotientsRoundAlikeOnBothSidesOfSixtyFourBits)
{
    const struct {
        const char* a;
        char op;
        const char* b;
        const char* result;
    } rows[] = {
        {"0.000001", '*', "0.0000005", "0.000000000001"},    // exactly half
        {"0.000001", '*', "0.00000049", "0"},                // below half
        {"-0.000001", '*', "0.0000005", "-0.000000000001"},
        {"18446744.073709551615", '*', "1", "18446744.073709551615"},
        {"18446744.073709551616", '*', "1", "18446744.073709551616"}, // past 64 bits
        {"18446744.073709551616", '*', "0.5", "9223372.036854775808"},
        {"4177308.70", '*', "2.6", "10861002.62"},
        {"0.000000000005", '/', "10", "0.000000000001"},     // a whole divisor, half
        {"-0.000000000005", '/', "10", "-0.000000000001"},
        {"0.000000000004", '/', "10", "0"},
        {"7", '/', "3", "2.333333333333"},
        {"8", '/', "3", "2.666666666667"},
        {"28.605", '/', "1", "28.605"},
        {"18446744.073709551616", '/', "2", "9223372.036854775808"}, // past 64 bits
        {"1", '/', "18446744.073709551616", "0.00000005421"},        // a divisor past 64 bits
        {"5", '/', "0.5", "10"},                                      // not a whole divisor
    };
    for (const auto& row : rows) {
        Decimal r;
        const bool done = row.op == '*' ? Decimal::Multiply(D(row.a), D(row.b), r) : Decimal::Divide(D(row.a), D(row.b), r);
        ASSERT_TRUE(done) << row.a << row.op << row.b;
        EXPECT_EQ(r.ToString(), row.result) << row.a << row.op << row.b;
    }
}

TEST(Decimal, DoublesAreReadAsTheDecimalTheyStandFor)
{
    struct Row {
        double number;
        const char* value;
    };
    const Row rows[] = {{0.1, "0.1"}, {1.005, "1.005"}, {28.6, "28.6"}, {5e5, "500000"},
                        {8.72e9, "8720000000"}, {-0.0, "0"}, {1e17, "100000000000000000"}};
    for (const Row& row : rows) {
        Decimal value;
        ASSERT_TRUE(Decimal::FromDouble(row.number, value)) << row.value;
        EXPECT_EQ(value.ToString(), row.value);
        EXPECT_EQ(value.ToDouble(), row.number);
    }
    Decimal value;
    EXPECT_FALSE(Decimal::FromDouble(std::numeric_limits<double>::quiet_NaN(), value));
    EXPECT_FALSE(Decimal::FromDouble(std::numeric_limits<double>::infinity(), value));
    EXPECT_FALSE(Decimal::FromDouble(1e300, value));
}

TEST(Decimal, TextDoesNotFollowTheLocale)
{
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    const std::string saved = old ? old : "C";
    // Any decimal-comma locale the machine has; the test still runs in "C" without one.
    for (const char* name : {"de_DE.UTF-8", "ru_RU.UTF-8", "fr_FR.UTF-8"})
        if (std::setlocale(LC_NUMERIC, name))
            break;
    Decimal value;
    EXPECT_TRUE(Decimal::Parse(std::string_view("1.5"), value));
    EXPECT_EQ(value.ToString(), "1.5");
    EXPECT_EQ(value.ToDouble(), 1.5);
    EXPECT_FALSE(Decimal::Parse(std::string_view("1,5"), value));
    std::setlocale(LC_NUMERIC, saved.c_str());
}

} // namespace
