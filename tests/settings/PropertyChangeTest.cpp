// What a value committed in the parameter grid writes to the store, which properties it
// enables or disables, and when it redraws the document.
#include "settings/PropertyChange.h"
#include "settings/ParameterDocument.h"
#include "settings/PropertyLayout.h"
#include "settings/RenderSettings.h"

#include "platform/ProfileStore.h"

#include "TempConfig.h"

#include <map>
#include <string>

namespace
{

// A grid of the ten properties as built from the store, with their enabled states.
class FakeGrid : public PropertyGridAccess
{
  public:
    FakeGrid()
    {
        RenderSettings settings;
        LoadRenderSettings(settings);
        for (const PropertyGroup& group : PropertyGroups()) {
            for (const PropertyEntry& entry : group.properties) {
                texts[entry.data] = InitialPropertyText(entry.data, settings);
                colors[entry.data] = InitialPropertyColor(entry.data, settings);
                enabled[entry.data] = InitiallyEnabled(entry.data, settings);
            }
        }
    }
    void EnableProperty(int data, bool enable) override { enabled[data] = enable; }
    COLORREF PropertyColor(int data) const override { return colors.at(data); }
    std::string PropertyText(int data) const override { return texts.at(data); }

    std::map<int, std::string> texts;
    std::map<int, COLORREF> colors;
    std::map<int, bool> enabled;
};

class FakeDocument : public ParameterDocument
{
  public:
    bool IsAutoRedraw() const override { return autoRedraw; }
    void ReloadModel() override { ++reloads; }

    bool autoRedraw = true;
    int reloads = 0;
};

class PropertyChangeTest : public TempConfig
{
  protected:
    std::string Stored(const char* section, const char* key) const
    {
        return ProfileStore().GetProfileString(section, key, "<none>");
    }
    // The whole store as text, to see that nothing else was written.
    std::string Store() const { return ReadRaw(); }

    void Change(FakeGrid& grid, int data, const std::string& text, COLORREF color = 0)
    {
        grid.texts[data] = text;
        grid.colors[data] = color;
        ApplyPropertyChange(grid, PropertyValue{data, text, color}, &document);
    }

    FakeDocument document;
};

struct WriteCase {
    int data;
    const char* text;
    COLORREF color;
    const char* section;
    const char* key;
    const char* stored; // "<none>": nothing written
};

TEST_F(PropertyChangeTest, EachPropertyWritesExactlyItsValue)
{
    const WriteCase cases[] = {
        {PROP_AXIS, " X軸 ", 0, "ETC", "AXIS", "0"},
        {PROP_AXIS, " Y軸 ", 0, "ETC", "AXIS", "1"},
        {PROP_AXIS, " Z軸 ", 0, "ETC", "AXIS", "2"},
        {PROP_AXIS, "", 0, "ETC", "AXIS", "<none>"},
        {PROP_ANGLE, " 0°", 0, "ETC", "ANGLE", "0"},
        {PROP_ANGLE, " 330°", 0, "ETC", "ANGLE", "330"},
        {PROP_ANGLE, " -30°", 0, "ETC", "ANGLE", "-30"},
        {PROP_SCALE, " 0.8", 0, "ETC", "SCALE", "80"},
        {PROP_SCALE, " 0.9", 0, "ETC", "SCALE", "90"},
        {PROP_SCALE, " 1.0", 0, "ETC", "SCALE", "100"},
        {PROP_SCALE, " 1.1", 0, "ETC", "SCALE", "110"},
        {PROP_SCALE, " 1.2", 0, "ETC", "SCALE", "120"},
        {PROP_SCALE, " 1.3", 0, "ETC", "SCALE", "130"},
        {PROP_SCALE, " 1.4", 0, "ETC", "SCALE", "140"},
        {PROP_SCALE, " 1.5", 0, "ETC", "SCALE", "150"},
        {PROP_SCALE, " 1.6", 0, "ETC", "SCALE", "160"},
        {PROP_SCALE, " 2.0", 0, "ETC", "SCALE", "200"},
        {PROP_SCALE, " 3.0", 0, "ETC", "SCALE", "300"},
        {PROP_MATERIAL, "塗装面", 0, "COLOR", "MATERIAL", "1"},
        {PROP_MATERIAL, "金属面", 0, "COLOR", "MATERIAL", "3"},
        {PROP_MATERIAL, "ガラス", 0, "COLOR", "MATERIAL", "4"},
        {PROP_MATERIAL, "金メッキ", 0, "COLOR", "MATERIAL", "101"},
        {PROP_MATERIAL, "銀メッキ", 0, "COLOR", "MATERIAL", "102"},
        {PROP_MATERIAL, "", 0, "COLOR", "MATERIAL", "<none>"},
        {PROP_MATERIAL, " ガラス", 0, "COLOR", "MATERIAL", "<none>"},
        {PROP_COLOR, "", MakeColorRef(255, 0, 0), "COLOR", "COLOR", "255"},
        {PROP_TRANSP, " 0％", 0, "COLOR", "TRANSP", "0"},
        {PROP_TRANSP, " 90％", 0, "COLOR", "TRANSP", "90"},
        {PROP_BACK, "", MakeColorRef(0, 0, 0), "COLOR", "BACK", "0"},
        {PROP_BACK, "", MakeColorRef(1, 2, 3), "COLOR", "BACK", "197121"},
        {PROP_GRAD, "False", 0, "COLOR", "GRAD", "0"},
        {PROP_GRAD, "True", 0, "COLOR", "GRAD", "1"},
        {PROP_BACK2, "", MakeColorRef(0, 128, 255), "COLOR", "BACK2", "16744448"},
        {PROP_FLOOR, "False", 0, "COLOR", "FLOOR", "0"},
        {PROP_FLOOR, "True", 0, "COLOR", "FLOOR", "1"},
    };
    for (const WriteCase& c : cases) {
        WriteRaw("");
        FakeGrid grid;
        Change(grid, c.data, c.text, c.color);
        EXPECT_EQ(Stored(c.section, c.key), c.stored) << c.data << " '" << c.text << "'";
        // A text that names nothing writes nothing at all.
        if (std::string(c.stored) == "<none>") {
            EXPECT_EQ(Store(), "") << c.text;
        }
    }
}

TEST_F(PropertyChangeTest, TheStoreHoldsOnlyTheChangedValue)
{
    WriteRaw("[ETC]\nANGLE=245\nSCALE=175\n");
    FakeGrid grid;
    Change(grid, PROP_FLOOR, "False");
    EXPECT_EQ(Stored("ETC", "ANGLE"), "245");
    EXPECT_EQ(Stored("ETC", "SCALE"), "175");
    EXPECT_EQ(Stored("COLOR", "FLOOR"), "0");
    EXPECT_EQ(Stored("COLOR", "MATERIAL"), "<none>");
    // Committing the scale writes the scale shown.
    Change(grid, PROP_SCALE, grid.texts[PROP_SCALE]);
    EXPECT_EQ(Stored("ETC", "SCALE"), "80");
}

TEST_F(PropertyChangeTest, GlassDisablesColourAndTransparencyAndAMaterialBelowWritesThemBack)
{
    // Plastic, red, 20 %.
    WriteRaw("[COLOR]\nMATERIAL=0\nCOLOR=255\nTRANSP=20\n");
    FakeGrid grid;
    ASSERT_TRUE(grid.enabled[PROP_COLOR]);
    Change(grid, PROP_MATERIAL, "ガラス");
    EXPECT_EQ(Stored("COLOR", "MATERIAL"), "4");
    EXPECT_FALSE(grid.enabled[PROP_COLOR]);
    EXPECT_FALSE(grid.enabled[PROP_TRANSP]);
    // The grid still shows red and 20 %; the store keeps them.
    EXPECT_EQ(grid.colors[PROP_COLOR], MakeColorRef(255, 0, 0));
    EXPECT_EQ(grid.texts[PROP_TRANSP], " 20％");
    EXPECT_EQ(Stored("COLOR", "COLOR"), "255");

    // Something else is written meanwhile, as if by another program.
    ProfileStore().WriteProfileInt("COLOR", "COLOR", 7);
    ProfileStore().WriteProfileInt("COLOR", "TRANSP", 55);
    Change(grid, PROP_MATERIAL, "プラスティック面");
    EXPECT_EQ(Stored("COLOR", "MATERIAL"), "0");
    EXPECT_EQ(Stored("COLOR", "COLOR"), "255");
    EXPECT_EQ(Stored("COLOR", "TRANSP"), "20");
    EXPECT_TRUE(grid.enabled[PROP_COLOR]);
    EXPECT_TRUE(grid.enabled[PROP_TRANSP]);

    for (const char* text : {"金メッキ", "銀メッキ"}) {
        Change(grid, PROP_MATERIAL, text);
        EXPECT_FALSE(grid.enabled[PROP_COLOR]) << text;
        EXPECT_FALSE(grid.enabled[PROP_TRANSP]) << text;
    }
}

TEST_F(PropertyChangeTest, LeavingStoredGlassWritesThePresetThatWasShown)
{
    WriteRaw("[COLOR]\nMATERIAL=4\nCOLOR=255\nTRANSP=30\n");
    FakeGrid grid;
    EXPECT_FALSE(grid.enabled[PROP_COLOR]);
    Change(grid, PROP_MATERIAL, "つや消し");
    EXPECT_EQ(Stored("COLOR", "MATERIAL"), "2");
    EXPECT_EQ(Stored("COLOR", "COLOR"), std::to_string(0xFCFCFC));
    EXPECT_EQ(Stored("COLOR", "TRANSP"), "70");
    EXPECT_TRUE(grid.enabled[PROP_COLOR]);
    EXPECT_TRUE(grid.enabled[PROP_TRANSP]);
}

TEST_F(PropertyChangeTest, ValidatingAValueWritesItWithoutTheWriteBackOrARedraw)
{
    WriteRaw("[COLOR]\nMATERIAL=4\nCOLOR=255\nTRANSP=30\n");
    FakeGrid grid;
    ApplyPropertyValue(grid, PropertyValue{PROP_MATERIAL, "塗装面", 0});
    EXPECT_EQ(Stored("COLOR", "MATERIAL"), "1");
    EXPECT_EQ(Stored("COLOR", "COLOR"), "255");
    EXPECT_EQ(Stored("COLOR", "TRANSP"), "30");
    EXPECT_TRUE(grid.enabled[PROP_COLOR]);
    EXPECT_EQ(document.reloads, 0);
}

TEST_F(PropertyChangeTest, TheGradientSwitchEnablesItsColour)
{
    FakeGrid grid;
    ASSERT_TRUE(grid.enabled[PROP_BACK2]);
    Change(grid, PROP_GRAD, "False");
    EXPECT_EQ(Stored("COLOR", "GRAD"), "0");
    EXPECT_FALSE(grid.enabled[PROP_BACK2]);
    Change(grid, PROP_GRAD, "True");
    EXPECT_EQ(Stored("COLOR", "GRAD"), "1");
    EXPECT_TRUE(grid.enabled[PROP_BACK2]);
}

TEST_F(PropertyChangeTest, EveryChangeRedrawsOnlyWhenTheSwitchIsOn)
{
    FakeGrid grid;
    Change(grid, PROP_FLOOR, "False");
    EXPECT_EQ(document.reloads, 1);
    // A text that writes nothing still asks for the redraw.
    Change(grid, PROP_MATERIAL, "");
    EXPECT_EQ(document.reloads, 2);
    document.autoRedraw = false;
    Change(grid, PROP_FLOOR, "True");
    EXPECT_EQ(document.reloads, 2);
    EXPECT_EQ(Stored("COLOR", "FLOOR"), "1");
    // No document: the value is still written.
    ApplyPropertyChange(grid, PropertyValue{PROP_ANGLE, " 90°", 0}, nullptr);
    EXPECT_EQ(Stored("ETC", "ANGLE"), "90");
}

} // namespace
