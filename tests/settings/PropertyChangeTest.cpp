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
    // Reads the current store through LoadRenderSettings when constructed, so each test writes its
    // store text before it creates a FakeGrid; a grid made earlier keeps the values it saw then.
    FakeGrid()
    {
        RenderSettings settings;
        LoadRenderSettings(settings);
        // Fills one entry per property across all groups, so later at() lookups succeed for every
        // ParameterId the layout lists and throw for any other.
        for (const PropertyGroup& group : PropertyGroups()) {
            for (const PropertyEntry& entry : group.properties) {
                texts[entry.parameter] = InitialPropertyText(entry.parameter, settings);
                colors[entry.parameter] = InitialPropertyColor(entry.parameter, settings);
                enabled[entry.parameter] = InitiallyEnabled(entry.parameter, settings);
            }
        }
    }
    // Records the enabled state that ApplyPropertyChange or ApplyPropertyValue sets, which the
    // tests then read back from the enabled map.
    void EnableProperty(ParameterId data, bool enable) override { enabled[data] = enable; }
    COLORREF PropertyColor(ParameterId data) const override { return colors.at(data); }
    std::string PropertyText(ParameterId data) const override { return texts.at(data); }

    std::map<ParameterId, std::string> texts;
    std::map<ParameterId, COLORREF> colors;
    std::map<ParameterId, bool> enabled;
};

// Counts reloads and redraws without doing either; autoRedraw is the switch that IsAutoRedraw
// reports to the change code.
class FakeDocument : public ParameterDocument
{
  public:
    bool IsAutoRedraw() const override { return autoRedraw; }
    void ReloadModel() override { ++reloads; }
    void RedrawModel() override { ++redraws; }

    bool autoRedraw = true;
    int reloads = 0;
    int redraws = 0;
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

    // Updates the fake grid's text and colour first, so anything ApplyPropertyChange reads from
    // the grid agrees with the value being committed, then commits through the shared document.
    void Change(FakeGrid& grid, ParameterId data, const std::string& text, COLORREF color = 0)
    {
        grid.texts[data] = text;
        grid.colors[data] = color;
        ApplyPropertyChange(grid, PropertyValue{data, text, color}, &document);
    }

    // Shared by all calls in one test, so tests that check counts over several changes compare
    // against the counts before each change.
    FakeDocument document;
};

// One committed value and the store entry it must produce; section and key name the entry read
// back after the change.
struct WriteCase {
    ParameterId data;
    const char* text;
    COLORREF color;
    const char* section;
    const char* key;
    const char* stored; // "<none>": nothing written
};

// Each case starts from an empty store, so a single change that writes the wrong key or one key
// too many shows up in the value read back or in the whole-store check.
TEST_F(PropertyChangeTest, EachPropertyWritesExactlyItsValue)
{
    // Scale texts are stored times 100 (" 1.3" gives 130), angles as the degrees shown and axes as
    // 0 to 2. Colours are stored as red plus green times 256 plus blue times 65536, so (1, 2, 3)
    // gives 1 + 512 + 196608 = 197121 and (0, 128, 255) gives 16744448. A material text must match
    // its option exactly: " ガラス" with a leading space matches nothing.
    const WriteCase cases[] = {
        {ParameterId::axis, " X軸 ", 0, "ETC", "AXIS", "0"},
        {ParameterId::axis, " Y軸 ", 0, "ETC", "AXIS", "1"},
        {ParameterId::axis, " Z軸 ", 0, "ETC", "AXIS", "2"},
        {ParameterId::axis, "", 0, "ETC", "AXIS", "<none>"},
        {ParameterId::angle, " 0°", 0, "ETC", "ANGLE", "0"},
        {ParameterId::angle, " 330°", 0, "ETC", "ANGLE", "330"},
        {ParameterId::angle, " -30°", 0, "ETC", "ANGLE", "-30"},
        {ParameterId::scale, " 0.8", 0, "ETC", "SCALE", "80"},
        {ParameterId::scale, " 0.9", 0, "ETC", "SCALE", "90"},
        {ParameterId::scale, " 1.0", 0, "ETC", "SCALE", "100"},
        {ParameterId::scale, " 1.1", 0, "ETC", "SCALE", "110"},
        {ParameterId::scale, " 1.2", 0, "ETC", "SCALE", "120"},
        {ParameterId::scale, " 1.3", 0, "ETC", "SCALE", "130"},
        {ParameterId::scale, " 1.4", 0, "ETC", "SCALE", "140"},
        {ParameterId::scale, " 1.5", 0, "ETC", "SCALE", "150"},
        {ParameterId::scale, " 1.6", 0, "ETC", "SCALE", "160"},
        {ParameterId::scale, " 2.0", 0, "ETC", "SCALE", "200"},
        {ParameterId::scale, " 3.0", 0, "ETC", "SCALE", "300"},
        {ParameterId::material, "塗装面", 0, "COLOR", "MATERIAL", "1"},
        {ParameterId::material, "金属面", 0, "COLOR", "MATERIAL", "3"},
        {ParameterId::material, "ガラス", 0, "COLOR", "MATERIAL", "4"},
        {ParameterId::material, "金メッキ", 0, "COLOR", "MATERIAL", "101"},
        {ParameterId::material, "銀メッキ", 0, "COLOR", "MATERIAL", "102"},
        {ParameterId::material, "", 0, "COLOR", "MATERIAL", "<none>"},
        {ParameterId::material, " ガラス", 0, "COLOR", "MATERIAL", "<none>"},
        {ParameterId::modelColor, "", MakeColorRef(255, 0, 0), "COLOR", "COLOR", "255"},
        {ParameterId::transparency, " 0％", 0, "COLOR", "TRANSP", "0"},
        {ParameterId::transparency, " 90％", 0, "COLOR", "TRANSP", "90"},
        {ParameterId::backColor, "", MakeColorRef(0, 0, 0), "COLOR", "BACK", "0"},
        {ParameterId::backColor, "", MakeColorRef(1, 2, 3), "COLOR", "BACK", "197121"},
        {ParameterId::gradient, "False", 0, "COLOR", "GRAD", "0"},
        {ParameterId::gradient, "True", 0, "COLOR", "GRAD", "1"},
        {ParameterId::backColor2, "", MakeColorRef(0, 128, 255), "COLOR", "BACK2", "16744448"},
        {ParameterId::floor, "False", 0, "COLOR", "FLOOR", "0"},
        {ParameterId::floor, "True", 0, "COLOR", "FLOOR", "1"},
    };
    for (const WriteCase& c : cases) {
        // Empties the store before each case so the stored value and the whole-store check see
        // only this one change.
        WriteRaw("");
        FakeGrid grid;
        Change(grid, c.data, c.text, c.color);
        EXPECT_EQ(Stored(c.section, c.key), c.stored)
            << GetRenderParameter(c.data).key << " '" << c.text << "'";
        // A text that names nothing writes nothing at all.
        if (std::string(c.stored) == "<none>") {
            EXPECT_EQ(Store(), "") << c.text;
        }
    }
}

TEST_F(PropertyChangeTest, TheStoreHoldsOnlyTheChangedValue)
{
    // SCALE=175 is not in the scale list, and the grid shows it as " 0.8", as the layout test
    // records.
    WriteRaw("[ETC]\nANGLE=245\nSCALE=175\n");
    FakeGrid grid;
    // Writing the floor must leave the other ETC keys untouched and add no MATERIAL key.
    Change(grid, ParameterId::floor, "False");
    EXPECT_EQ(Stored("ETC", "ANGLE"), "245");
    EXPECT_EQ(Stored("ETC", "SCALE"), "175");
    EXPECT_EQ(Stored("COLOR", "FLOOR"), "0");
    EXPECT_EQ(Stored("COLOR", "MATERIAL"), "<none>");
    // Committing the scale writes the scale shown.
    Change(grid, ParameterId::scale, grid.texts[ParameterId::scale]);
    // The shown text wins over the stored 175: committing " 0.8" stores 80.
    EXPECT_EQ(Stored("ETC", "SCALE"), "80");
}

TEST_F(PropertyChangeTest, GlassDisablesColourAndTransparencyAndAMaterialBelowWritesThemBack)
{
    // Plastic, red, 20 %.
    WriteRaw("[COLOR]\nMATERIAL=0\nCOLOR=255\nTRANSP=20\n");
    // The grid is built from plastic, so the colour is enabled before the change.
    FakeGrid grid;
    ASSERT_TRUE(grid.enabled[ParameterId::modelColor]);
    Change(grid, ParameterId::material, "ガラス");
    EXPECT_EQ(Stored("COLOR", "MATERIAL"), "4");
    EXPECT_FALSE(grid.enabled[ParameterId::modelColor]);
    EXPECT_FALSE(grid.enabled[ParameterId::transparency]);
    // The grid still shows red and 20 %; the store keeps them.
    EXPECT_EQ(grid.colors[ParameterId::modelColor], MakeColorRef(255, 0, 0));
    EXPECT_EQ(grid.texts[ParameterId::transparency], " 20％");
    EXPECT_EQ(Stored("COLOR", "COLOR"), "255");

    // Something else is written meanwhile, as if by another program.
    ProfileStore().WriteProfileInt("COLOR", "COLOR", 7);
    ProfileStore().WriteProfileInt("COLOR", "TRANSP", 55);
    // Leaving glass for a material below it writes the grid's colour and transparency back, so the
    // store returns to 255 and 20 rather than keeping 7 and 55.
    Change(grid, ParameterId::material, "プラスティック面");
    EXPECT_EQ(Stored("COLOR", "MATERIAL"), "0");
    EXPECT_EQ(Stored("COLOR", "COLOR"), "255");
    EXPECT_EQ(Stored("COLOR", "TRANSP"), "20");
    EXPECT_TRUE(grid.enabled[ParameterId::modelColor]);
    EXPECT_TRUE(grid.enabled[ParameterId::transparency]);

    // Both plating materials disable the same two properties that glass does.
    for (const char* text : {"金メッキ", "銀メッキ"}) {
        Change(grid, ParameterId::material, text);
        EXPECT_FALSE(grid.enabled[ParameterId::modelColor]) << text;
        EXPECT_FALSE(grid.enabled[ParameterId::transparency]) << text;
    }
}

TEST_F(PropertyChangeTest, LeavingStoredGlassWritesThePresetThatWasShown)
{
    WriteRaw("[COLOR]\nMATERIAL=4\nCOLOR=255\nTRANSP=30\n");
    FakeGrid grid;
    // With glass stored, the grid shows the glass preset, #FCFCFC and " 70％" as the layout test
    // records, not the stored 255 and 30.
    EXPECT_FALSE(grid.enabled[ParameterId::modelColor]);
    // Leaving glass writes that shown preset, 0xFCFCFC and 70, over the stored 255 and 30.
    Change(grid, ParameterId::material, "つや消し");
    EXPECT_EQ(Stored("COLOR", "MATERIAL"), "2");
    EXPECT_EQ(Stored("COLOR", "COLOR"), std::to_string(0xFCFCFC));
    EXPECT_EQ(Stored("COLOR", "TRANSP"), "70");
    EXPECT_TRUE(grid.enabled[ParameterId::modelColor]);
    EXPECT_TRUE(grid.enabled[ParameterId::transparency]);
}

TEST_F(PropertyChangeTest, ValidatingAValueWritesItWithoutTheWriteBackOrARedraw)
{
    WriteRaw("[COLOR]\nMATERIAL=4\nCOLOR=255\nTRANSP=30\n");
    FakeGrid grid;
    // ApplyPropertyValue takes no document, so it can neither reload nor redraw; it still writes
    // the material and enables the colour.
    ApplyPropertyValue(grid, PropertyValue{ParameterId::material, "塗装面", 0});
    EXPECT_EQ(Stored("COLOR", "MATERIAL"), "1");
    // Unlike a commit through ApplyPropertyChange from stored glass, the stored colour and
    // transparency stay as they were.
    EXPECT_EQ(Stored("COLOR", "COLOR"), "255");
    EXPECT_EQ(Stored("COLOR", "TRANSP"), "30");
    EXPECT_TRUE(grid.enabled[ParameterId::modelColor]);
    EXPECT_EQ(document.reloads, 0);
}

TEST_F(PropertyChangeTest, TheGradientSwitchEnablesItsColour)
{
    FakeGrid grid;
    ASSERT_TRUE(grid.enabled[ParameterId::backColor2]);
    // The second background colour follows the gradient flag: False disables it, and True enables
    // it again.
    Change(grid, ParameterId::gradient, "False");
    EXPECT_EQ(Stored("COLOR", "GRAD"), "0");
    EXPECT_FALSE(grid.enabled[ParameterId::backColor2]);
    Change(grid, ParameterId::gradient, "True");
    EXPECT_EQ(Stored("COLOR", "GRAD"), "1");
    EXPECT_TRUE(grid.enabled[ParameterId::backColor2]);
}

TEST_F(PropertyChangeTest, EveryChangeRedrawsOnlyWhenTheSwitchIsOn)
{
    FakeGrid grid;
    Change(grid, ParameterId::floor, "False");
    EXPECT_EQ(document.redraws, 1);
    // A text that writes nothing still asks for the redraw.
    Change(grid, ParameterId::material, "");
    EXPECT_EQ(document.redraws, 2);
    // With the switch off, neither kind of refresh happens, but the values are still written.
    document.autoRedraw = false;
    Change(grid, ParameterId::floor, "True");
    Change(grid, ParameterId::axis, " X軸 ");
    EXPECT_EQ(document.redraws, 2);
    EXPECT_EQ(document.reloads, 0);
    EXPECT_EQ(Stored("COLOR", "FLOOR"), "1");
    // No document: the value is still written.
    ApplyPropertyChange(grid, PropertyValue{ParameterId::angle, " 90°", 0}, nullptr);
    EXPECT_EQ(Stored("ETC", "ANGLE"), "90");
}

// The axis, the angle and the scale stand the model anew, from the file read again; the rest
// only colours the picture of the model held.
TEST_F(PropertyChangeTest, OnlyWhatOrientsTheViewReadsTheFileAgain)
{
    struct Case {
        ParameterId data;
        const char* text;
        bool reload;
    };
    const Case cases[] = {
        {ParameterId::axis, " Y軸 ", true},      {ParameterId::angle, " 30°", true},
        {ParameterId::scale, " 1.5", true},      {ParameterId::material, "金属面", false},
        {ParameterId::modelColor, "", false},    {ParameterId::transparency, " 50％", false},
        {ParameterId::backColor, "", false},     {ParameterId::backColor2, "", false},
        {ParameterId::gradient, "False", false}, {ParameterId::floor, "False", false},
    };
    for (const Case& c : cases) {
        FakeGrid grid;
        // The document outlives the loop, so the counts are compared as differences from before
        // each change.
        const int reloads = document.reloads;
        const int redraws = document.redraws;
        // A colour is passed for every case, though only the colour properties use it.
        Change(grid, c.data, c.text, MakeColorRef(10, 20, 30));
        // Each change does exactly one of the two, never both: a reload for axis, angle and scale,
        // and a redraw for the rest.
        EXPECT_EQ(document.reloads - reloads, c.reload ? 1 : 0) << GetRenderParameter(c.data).key;
        EXPECT_EQ(document.redraws - redraws, c.reload ? 0 : 1) << GetRenderParameter(c.data).key;
    }
}

} // namespace
