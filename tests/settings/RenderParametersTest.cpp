// The one description of the ten rendering parameters.
#include "settings/RenderParameters.h"

#include <cmath>

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace
{

TEST(RenderParameters, TenInStoreReadingOrderEachWithItsOwnKey)
{
    std::string order;
    std::set<std::string> keys;
    for (const RenderParameter& p : RenderParameters()) {
        order += std::string(p.section) + "/" + std::string(p.key) + " ";
        keys.insert(std::string(p.key));
        EXPECT_EQ(&GetRenderParameter(p.id), &p);
    }
    EXPECT_EQ(order, "ETC/AXIS ETC/ANGLE ETC/SCALE COLOR/MATERIAL COLOR/COLOR COLOR/TRANSP "
                     "COLOR/BACK COLOR/BACK2 COLOR/GRAD COLOR/FLOOR ");
    EXPECT_EQ(keys.size(), kRenderParameterCount);
}

TEST(RenderParameters, StoredDefaultsAreTheRecordsDefaults)
{
    const std::int32_t expected[] = {2, 240, 100, 2, 0xC8C8C8, 0, 0xFFCCCC, 0xFFFFFF, 1, 1};
    for (const RenderParameter& p : RenderParameters())
        EXPECT_EQ(StoredDefault(p), expected[static_cast<int>(p.id)]) << p.key;
}

// The vertical axis, the angle and the scale set the view's orientation and size; nothing else
// does.
TEST(RenderParameters, OnlyTheAxisTheAngleAndTheScaleOrientTheView)
{
    std::string orienting;
    for (const RenderParameter& p : RenderParameters())
        if (p.orients)
            orienting += std::string(p.key) + " ";
    EXPECT_EQ(orienting, "AXIS ANGLE SCALE ");

    const RenderSettings base;
    struct Case {
        const char* what;
        void (*change)(RenderSettings&);
        bool same;
    };
    const Case cases[] = {
        {"axis", [](RenderSettings& s) { s.verticalAxis = 0; }, false},
        {"angle", [](RenderSettings& s) { s.axisAngle = 30; }, false},
        {"scale", [](RenderSettings& s) { s.displayScale = 1.5; }, false},
        {"material", [](RenderSettings& s) { s.material = MATERIAL_GOLD; }, true},
        {"colour", [](RenderSettings& s) { s.modelColor = 0x123456; }, true},
        {"transparency", [](RenderSettings& s) { s.transparency = 40; }, true},
        {"background", [](RenderSettings& s) { s.backColor = 0; }, true},
        {"gradient", [](RenderSettings& s) { s.gradient = 0; }, true},
        {"floor", [](RenderSettings& s) { s.floor = 0; }, true},
    };
    for (const Case& c : cases) {
        RenderSettings changed;
        c.change(changed);
        EXPECT_EQ(SameOrientation(base, changed), c.same) << c.what;
        EXPECT_EQ(SameOrientation(changed, base), c.same) << c.what;
    }
    EXPECT_TRUE(SameOrientation(base, base));
}

TEST(RenderParameters, StoredValuesLandInTheirFields)
{
    RenderSettings s;
    AssignStored(GetRenderParameter(ParameterId::scale), s, -100);
    EXPECT_DOUBLE_EQ(s.displayScale, 42949671.96);
    AssignStored(GetRenderParameter(ParameterId::backColor2), s, -1);
    EXPECT_EQ(s.backColor2, 0xFFFFFFFFu);
    AssignStored(GetRenderParameter(ParameterId::angle), s, -30);
    EXPECT_EQ(s.axisAngle, -30);
}

TEST(RenderParameters, ValuesTakeTheirParametersStoredForm)
{
    const RenderParameter& scale = GetRenderParameter(ParameterId::scale);
    const RenderParameter& color = GetRenderParameter(ParameterId::modelColor);
    const RenderParameter& angle = GetRenderParameter(ParameterId::angle);
    EXPECT_EQ(StoredForm(scale, 1.1), 110);
    EXPECT_EQ(StoredForm(scale, 2), 200) << "a whole factor is a factor too";
    EXPECT_EQ(StoredForm(scale, std::nan("")), std::nullopt);
    EXPECT_EQ(StoredForm(scale, 21474836.48), std::nullopt);
    EXPECT_EQ(StoredForm(color, COLORREF{0xFFFFFFFF}), -1);
    EXPECT_EQ(StoredForm(angle, -30), -30);
    EXPECT_EQ(StoredForm(angle, 1e12), std::nullopt);
}

TEST(RenderParameters, EveryOptionHasHelpAndFindsItsParameter)
{
    int options = 0;
    for (const RenderParameter& p : RenderParameters()) {
        if (p.option.empty())
            continue;
        ++options;
        EXPECT_FALSE(p.help.empty()) << p.option;
        EXPECT_FALSE(p.valueHint.empty()) << p.option;
        EXPECT_EQ(FindRenderParameterByOption(p.option), &p);
    }
    // The gradient's colour comes with --gradient.
    EXPECT_EQ(options, 9);
    EXPECT_EQ(FindRenderParameterByOption("--size"), nullptr);
    EXPECT_EQ(FindRenderParameterByOption(""), nullptr);
}

struct OptionCase {
    const char* option;
    const char* text;
    bool taken;
    void (*expect)(const RenderSettings&);
};

void PrintTo(const OptionCase& c, std::ostream* os)
{
    *os << c.option << " " << c.text;
}

class OptionTexts : public ::testing::TestWithParam<OptionCase>
{
};

TEST_P(OptionTexts, AreTakenOrRefused)
{
    const OptionCase& c = GetParam();
    const RenderParameter* parameter = FindRenderParameterByOption(c.option);
    ASSERT_NE(parameter, nullptr);
    RenderSettings settings;
    EXPECT_EQ(ReadOptionText(*parameter, c.text, settings), c.taken);
    if (c.expect)
        c.expect(settings);
}

void Unchanged(const RenderSettings& s)
{
    const RenderSettings d;
    EXPECT_EQ(s.verticalAxis, d.verticalAxis);
    EXPECT_EQ(s.axisAngle, d.axisAngle);
    EXPECT_EQ(s.displayScale, d.displayScale);
    EXPECT_EQ(s.material, d.material);
    EXPECT_EQ(s.modelColor, d.modelColor);
    EXPECT_EQ(s.transparency, d.transparency);
    EXPECT_EQ(s.gradient, d.gradient);
    EXPECT_EQ(s.backColor2, d.backColor2);
    EXPECT_EQ(s.floor, d.floor);
}

INSTANTIATE_TEST_SUITE_P(
    Values, OptionTexts,
    ::testing::Values(OptionCase{"--axis", "y", true,
                                 [](const RenderSettings& s) { EXPECT_EQ(s.verticalAxis, 1); }},
                      OptionCase{"--axis", "1", false, Unchanged},
                      OptionCase{"--angle", "-360", true,
                                 [](const RenderSettings& s) { EXPECT_EQ(s.axisAngle, -360); }},
                      OptionCase{"--angle", "361", false, Unchanged},
                      OptionCase{"--angle", "30.5", false, Unchanged},
                      OptionCase{"--scale", "100", true,
                                 [](const RenderSettings& s) { EXPECT_EQ(s.displayScale, 100.0); }},
                      // Not rounded to the stored percent.
                      OptionCase{"--scale", "1.234", true,
                                 [](const RenderSettings& s) { EXPECT_EQ(s.displayScale, 1.234); }},
                      OptionCase{"--scale", "0", false, Unchanged},
                      OptionCase{"--scale", "100.5", false, Unchanged},
                      OptionCase{"--scale", "inf", false, Unchanged},
                      OptionCase{"--material", "gold", true,
                                 [](const RenderSettings& s) {
                                     EXPECT_EQ(s.material, MATERIAL_GOLD);
                                     EXPECT_EQ(s.modelColor, 0x1E9ECCu);
                                 }},
                      OptionCase{"--material", "5", true,
                                 [](const RenderSettings& s) { EXPECT_EQ(s.transparency, 90); }},
                      OptionCase{"--material", "6", false, Unchanged},
                      OptionCase{"--material", "wood", false, Unchanged},
                      OptionCase{"--color", "FF0080", true,
                                 [](const RenderSettings& s) {
                                     EXPECT_EQ(s.modelColor, MakeColorRef(255, 0, 128));
                                 }},
                      OptionCase{"--color", "FF008", false, Unchanged},
                      OptionCase{"--transparency", "100", true,
                                 [](const RenderSettings& s) { EXPECT_EQ(s.transparency, 100); }},
                      OptionCase{"--transparency", "-1", false, Unchanged},
                      OptionCase{"--gradient", "off", true,
                                 [](const RenderSettings& s) {
                                     EXPECT_EQ(s.gradient, 0);
                                     EXPECT_EQ(s.backColor2, 0xFFFFFFu);
                                 }},
                      OptionCase{"--gradient", "000080", true,
                                 [](const RenderSettings& s) {
                                     EXPECT_EQ(s.gradient, 1);
                                     EXPECT_EQ(s.backColor2, MakeColorRef(0, 0, 128));
                                 }},
                      OptionCase{"--gradient", "on", false, Unchanged},
                      OptionCase{"--floor", "off", true,
                                 [](const RenderSettings& s) { EXPECT_EQ(s.floor, 0); }},
                      OptionCase{"--floor", "0", false, Unchanged}));

} // namespace
