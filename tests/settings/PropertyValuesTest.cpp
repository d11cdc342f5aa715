// The grid's value helpers: the texts shown for stored values and the numbers read back.
#include "settings/PropertyValues.h"
#include "settings/RenderSettings.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>

namespace
{

struct IntToText {
    int in;
    const char* out;
};

TEST(PropertyValues, FormatAngleLabel)
{
    // Indexes 0 to 11 show the index times 30 degrees, and 12 and above, INT_MAX included, show
    // 0°. Negatives are not clamped: -1 gives -30° and -12 gives -360°.
    const IntToText cases[] = {
        {0, " 0°"},
        {1, " 30°"},
        {8, " 240°"},
        {11, " 330°"},
        {12, " 0°"},
        {13, " 0°"},
        {INT_MAX, " 0°"},
        {-1, " -30°"},
        {-12, " -360°"},
        // Far below the list the angle is still the index times 30, without overflow.
        {INT_MIN, " -64424509440°"},
    };
    for (const IntToText& c : cases)
        EXPECT_EQ(FormatAngleLabel(c.in), c.out) << c.in;
}

TEST(PropertyValues, ScaleFromIndexAndItsLabel)
{
    const double scales[] = {0.8, 0.9, 1.0, 1.1, 1.2, 1.3, 1.4, 1.5, 1.6, 2.0, 3.0};
    const char* labels[] = {" 0.8", " 0.9", " 1.0", " 1.1", " 1.2", " 1.3",
                            " 1.4", " 1.5", " 1.6", " 2.0", " 3.0"};
    // Indexes 0 to 10 cover the eleven scales, each with its own label.
    for (int i = 0; i < 11; ++i) {
        EXPECT_EQ(ScaleFromIndex(i), scales[i]) << i;
        EXPECT_EQ(FormatScaleLabel(i), labels[i]) << i;
    }
    // Any index outside 0 to 10 falls back to 1.0 and its label.
    for (int outside : {-1, 11, 12, INT_MIN, INT_MAX}) {
        EXPECT_EQ(ScaleFromIndex(outside), 1.0) << outside;
        EXPECT_EQ(FormatScaleLabel(outside), " 1.0") << outside;
    }
}

TEST(PropertyValues, ScaleIndexOf)
{
    struct Case {
        double scale;
        int index;
    };
    // A scale matches a list entry within 0.01, so 0.795 gives 0, 1.095 gives 3 and 2.991 gives
    // 10. Anything else gives index 0 rather than an error: 1.01, 1.75, zero, negatives, the huge
    // 42949671.96, NaN and infinity.
    const Case cases[] = {
        {0.8, 0},
        {0.9, 1},
        {1.0, 2},
        {1.1, 3},
        {1.6, 8},
        {2.0, 9},
        {3.0, 10},
        {0.795, 0},
        {1.095, 3},
        {2.991, 10}, // within 0.01
        {1.01, 0},
        {1.75, 0},
        {0.0, 0},
        {-1.0, 0},
        {42949671.96, 0},
        {std::numeric_limits<double>::quiet_NaN(), 0},
        {std::numeric_limits<double>::infinity(), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScaleIndexOf(c.scale), c.index) << c.scale;
}

TEST(PropertyValues, MaterialCodeFromIndexAndName)
{
    struct Case {
        int index;
        int code;
        const char* name;
    };
    // Indexes 5 and 6 map to codes 101 and 102, and indexes outside 0 to 6 give code 0 and its
    // name.
    const Case cases[] = {
        {0, 0, "プラスティック面"},
        {1, 1, "塗装面"},
        {2, 2, "つや消し"},
        {3, 3, "金属面"},
        {4, 4, "ガラス"},
        {5, 101, "金メッキ"},
        {6, 102, "銀メッキ"},
        {7, 0, "プラスティック面"},
        {-1, 0, "プラスティック面"},
        {INT_MIN, 0, "プラスティック面"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MaterialCodeFromIndex(c.index), c.code) << c.index;
        EXPECT_EQ(MaterialName(MaterialCodeFromIndex(c.index)), c.name) << c.index;
    }
    // Clear glass and unknown codes have no name.
    for (int code : {5, -1, 6, 100, 103, INT_MAX})
        EXPECT_EQ(MaterialName(code), "") << code;
}

TEST(PropertyValues, AxisAndTransparencyLabels)
{
    EXPECT_EQ(FormatAxisLabel(0), " X軸 ");
    EXPECT_EQ(FormatAxisLabel(1), " Y軸 ");
    EXPECT_EQ(FormatAxisLabel(2), " Z軸 ");
    // Only 0, 1 and 2 name an axis; other values give an empty text, which is what AXIS=5 shows in
    // the layout test.
    for (int other : {-1, 3, 5, INT_MIN})
        EXPECT_EQ(FormatAxisLabel(other), "") << other;
    // Transparency labels are not clamped to the option list: 150 and -5 print as they are.
    EXPECT_EQ(FormatTransparencyLabel(0), " 0％");
    EXPECT_EQ(FormatTransparencyLabel(20), " 20％");
    EXPECT_EQ(FormatTransparencyLabel(150), " 150％");
    EXPECT_EQ(FormatTransparencyLabel(-5), " -5％");
}

TEST(PropertyValues, ParseTransparencyProp)
{
    struct Case {
        const char* text;
        int value;
    };
    // Leading spaces are skipped, a sign is read, and the number ends at the first non-digit. Text
    // with no digits gives 0, and values past the int range saturate at INT_MAX or INT_MIN.
    const Case cases[] = {
        {" 70％", 70},
        {" 0％", 0},
        {" 90％", 90},
        {"90", 90},
        {"  12abc", 12},
        {" -5％", -5},
        {"+7", 7},
        {"", 0},
        {"％", 0},
        {" x1", 0},
        {"-", 0},
        {" 99999999999％", INT_MAX},
        {" -99999999999％", INT_MIN},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseTransparencyProp(c.text), c.value) << c.text;
}

TEST(PropertyValues, ReadLeadingDouble)
{
    struct Case {
        const char* text;
        double value;
    };
    // Leading spaces are skipped and trailing text is ignored. Text without a number gives 0, and
    // so does "1e999", whose value lies outside double's range.
    const Case cases[] = {
        {" 0.8", 0.8}, {" 3.0", 3.0}, {"1.1", 1.1}, {" -1.5x", -1.5}, {"+2", 2.0},
        {"", 0.0},     {"abc", 0.0},  {" .5", 0.5}, {"1e999", 0.0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadLeadingDouble(c.text), c.value) << c.text;
}

} // namespace
