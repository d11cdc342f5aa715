// What the parameter grid shows for the settings it is built from.
#include "settings/PropertyLayout.h"
#include "settings/RenderSettings.h"

#include "TempConfig.h"

#include <string>
#include <vector>

namespace
{

using PropertyLayoutTest = TempConfig;

// Flattens the layout into one list, with group names flush left and their properties indented by
// two spaces, so a single comparison checks order, grouping and labels.
std::vector<std::string> Labels()
{
    std::vector<std::string> labels;
    for (const PropertyGroup& group : PropertyGroups()) {
        labels.emplace_back(group.name);
        for (const PropertyEntry& entry : group.properties)
            labels.push_back("  " + std::string(PropertyLabel(entry)));
    }
    return labels;
}

// Uses plain TEST because the labels do not depend on the store, so no temporary configuration is
// needed.
TEST(PropertyLayout, FourGroupsInOrderWithTheirLabels)
{
    const std::vector<std::string> expected = {"ビュー情報",       "  縦 軸",
                                               "  軸回転角度",     "  表示スケール",
                                               "モデル材質",       "  表面仕上げ",
                                               "  モデルの色",     "  透明度",
                                               "背景色",           "  色",
                                               "  グラデーション", "  グラデーション色",
                                               "オプション",       "  Floor Shadow & Reflection"};
    EXPECT_EQ(Labels(), expected);
}

TEST(PropertyLayout, PropertiesInOrderWithTheirDescriptions)
{
    const std::pair<ParameterId, const char*> expected[] = {
        {ParameterId::axis,
         "縦方向に固定する軸を選択します。\n次のうちのどれかです : X軸、Y軸、Z軸"},
        {ParameterId::angle, "ビュー方向を決定させるため、縦軸を回転させる角度を選択します。"},
        {ParameterId::scale, "モデルの表示の大きさを表示スケールにより調節します。"},
        {ParameterId::material, "モデル材質を指定します。ガラス、金銀メッキは色を指示できません。"},
        {ParameterId::modelColor,
         "モデル色を指定します。\nガラス、金銀メッキ時は色を指示できません。"},
        {ParameterId::transparency,
         "色の透明度を指定します。ガラス、金銀メッキ時は指示できません。"},
        {ParameterId::backColor, "背景色を指定します。"},
        {ParameterId::gradient, "背景にグラデーション設定が可能です。"},
        {ParameterId::backColor2, "グラデーション色を指定します。"},
        {ParameterId::floor, "床鏡面反射を設定することが可能です。"},
    };
    // The grid's order, which is the order of the table above.
    std::vector<ParameterId> order;
    for (const PropertyGroup& group : PropertyGroups())
        for (const PropertyEntry& entry : group.properties)
            order.push_back(entry.parameter);
    // Asserted rather than expected, so the loop never indexes past the end of expected.
    ASSERT_EQ(order.size(), std::size(expected));
    for (size_t i = 0; i < order.size(); ++i) {
        const auto& [parameter, description] = expected[i];
        EXPECT_EQ(order[i], parameter) << i;
        // FindPropertyEntry must return the entry for the requested parameter, the same one the
        // walk over the groups found.
        const PropertyEntry& entry = FindPropertyEntry(parameter);
        EXPECT_EQ(entry.parameter, parameter);
        EXPECT_EQ(PropertyDescription(entry), description) << GetRenderParameter(parameter).key;
    }
}

TEST(PropertyLayout, OptionLists)
{
    using Texts = std::vector<std::string>;
    EXPECT_EQ(PropertyOptions(ParameterId::axis), (Texts{" X軸 ", " Y軸 ", " Z軸 "}));
    EXPECT_EQ(PropertyOptions(ParameterId::angle),
              (Texts{" 0°", " 30°", " 60°", " 90°", " 120°", " 150°", " 180°", " 210°", " 240°",
                     " 270°", " 300°", " 330°"}));
    EXPECT_EQ(PropertyOptions(ParameterId::scale),
              (Texts{" 0.8", " 0.9", " 1.0", " 1.1", " 1.2", " 1.3", " 1.4", " 1.5", " 1.6", " 2.0",
                     " 3.0"}));
    EXPECT_EQ(PropertyOptions(ParameterId::material),
              (Texts{"プラスティック面", "塗装面", "つや消し", "金属面", "ガラス", "金メッキ",
                     "銀メッキ"}));
    EXPECT_EQ(PropertyOptions(ParameterId::transparency),
              (Texts{" 0％", " 10％", " 20％", " 30％", " 40％", " 50％", " 60％", " 70％", " 80％",
                     " 90％"}));
    // Colour pickers and True/False properties have no text option list.
    for (ParameterId data : {ParameterId::modelColor, ParameterId::backColor, ParameterId::gradient,
                             ParameterId::backColor2, ParameterId::floor})
        EXPECT_TRUE(PropertyOptions(data).empty()) << GetRenderParameter(data).key;
}

// What every property shows, as "text" or "#RRGGBB", with "(off)" when disabled.
std::vector<std::string> Shown(const RenderSettings& settings)
{
    std::vector<std::string> shown;
    for (const PropertyGroup& group : PropertyGroups()) {
        for (const PropertyEntry& entry : group.properties) {
            std::string text;
            // Colour editors are shown by their colour and other editors by their text, so the
            // table can hold both as strings.
            if (entry.editor == PropertyEditor::color) {
                const COLORREF c = InitialPropertyColor(entry.parameter, settings);
                // Eight bytes hold "#RRGGBB" and its terminating NUL.
                char hex[8];
                std::snprintf(hex, sizeof hex, "#%02X%02X%02X", RedOf(c), GreenOf(c), BlueOf(c));
                text = hex;
            } else {
                text = InitialPropertyText(entry.parameter, settings);
            }
            // A disabled property gets "(off)" appended, so one string records both what is shown
            // and whether it can be edited.
            if (!InitiallyEnabled(entry.parameter, settings))
                text += "(off)";
            shown.push_back(text);
        }
    }
    return shown;
}

// Loads from whatever the fixture's temporary store holds at the time of the call, so call it only
// after WriteRaw.
RenderSettings Loaded()
{
    RenderSettings settings;
    LoadRenderSettings(settings);
    return settings;
}

TEST_F(PropertyLayoutTest, AnEmptyStoreShowsTheDefaults)
{
    // The order follows the grid: axis, angle, scale, material, colour, transparency, background,
    // gradient, gradient colour, floor.
    const std::vector<std::string> expected = {" Z軸 ", " 240°",   " 1.0", "つや消し", "#C8C8C8",
                                               " 0％",  "#CCCCFF", "True", "#FFFFFF",  "True"};
    EXPECT_EQ(Shown(Loaded()), expected);
}

TEST_F(PropertyLayoutTest, StoredValuesOutsideTheListsShowAsTheyMay)
{
    struct Case {
        const char* store;
        int index; // in Shown()
        const char* text;
    };
    // AXIS=5 names no axis and shows empty. ANGLE=245 shows the step below it, 240°; 400 lies past
    // the twelve steps and shows 0°; -30 keeps its negative label. SCALE=175 and 4294967196 match
    // no list scale, so both show the first label. MATERIAL=5 has no name but disables colour and
    // transparency like glass, and 101 disables the colour too. MATERIAL=-1 leaves the colour
    // enabled. Any non-zero GRAD, such as 7, shows True.
    const Case cases[] = {
        {"[ETC]\nAXIS=5\n", 0, ""},
        {"[ETC]\nANGLE=245\n", 1, " 240°"},
        {"[ETC]\nANGLE=400\n", 1, " 0°"},
        {"[ETC]\nANGLE=-30\n", 1, " -30°"},
        {"[ETC]\nSCALE=175\n", 2, " 0.8"},
        {"[ETC]\nSCALE=4294967196\n", 2, " 0.8"},
        {"[COLOR]\nMATERIAL=5\n", 3, ""},
        {"[COLOR]\nMATERIAL=5\n", 4, "#FCFCFC(off)"},
        {"[COLOR]\nMATERIAL=5\n", 5, " 90％(off)"},
        {"[COLOR]\nMATERIAL=4\nCOLOR=255\nTRANSP=30\n", 3, "ガラス"},
        {"[COLOR]\nMATERIAL=4\nCOLOR=255\nTRANSP=30\n", 4, "#FCFCFC(off)"},
        {"[COLOR]\nMATERIAL=4\nCOLOR=255\nTRANSP=30\n", 5, " 70％(off)"},
        {"[COLOR]\nMATERIAL=0\nCOLOR=255\nTRANSP=20\n", 4, "#FF0000"},
        {"[COLOR]\nMATERIAL=0\nCOLOR=255\nTRANSP=20\n", 5, " 20％"},
        {"[COLOR]\nMATERIAL=101\n", 4, "#CC9E1E(off)"},
        {"[COLOR]\nMATERIAL=-1\n", 4, "#C8C8C8"},
        {"[COLOR]\nTRANSP=35\n", 5, " 35％"},
        // The top byte of a stored colour is not shown.
        {"[COLOR]\nBACK=-1\n", 6, "#FFFFFF"},
        {"[COLOR]\nGRAD=0\n", 7, "False"},
        {"[COLOR]\nGRAD=0\n", 8, "#FFFFFF(off)"},
        {"[COLOR]\nGRAD=7\n", 7, "True"},
        {"[COLOR]\nFLOOR=0\n", 9, "False"},
    };
    // Each case writes its store afresh before loading, so no case sees another's keys.
    for (const Case& c : cases) {
        WriteRaw(c.store);
        EXPECT_EQ(Shown(Loaded())[static_cast<size_t>(c.index)], c.text) << c.store;
    }
}

} // namespace
