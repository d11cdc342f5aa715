/*
 * Checks how render settings move between the settings file and a RenderSettings record, with
 * TempConfig giving each test its own file. Two readers are compared. LoadRenderSettings, reached
 * through Loaded, falls back to the defaults for any entry that is missing or not an integer.
 * ReadRenderSettingsFromRegistry keeps the caller's value for such entries. When the file can be
 * read, both then apply the chosen material's preset colour and transparency to the record, never
 * to the file. Each Save writer stores its one value at once, and a failed write is ignored.
 */
#include "settings/RenderSettings.h"

#include "platform/ProfileStore.h"

#include "TempConfig.h"

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace
{

using RenderSettingsTest = TempConfig;

// Every field away from its default, to see which ones a reader touched.
RenderSettings CallerRecord()
{
    // Metal is one of the materials whose preset leaves colour and transparency alone (see its
    // preset case), so a reader that applies presets does not disturb this record by that route.
    RenderSettings s;
    s.verticalAxis = 1;
    s.axisAngle = 30;
    s.displayScale = 2.5;
    s.material = MATERIAL_METAL;
    s.modelColor = 0x112233;
    s.transparency = 40;
    s.backColor = 0x445566;
    s.gradient = 0;
    s.backColor2 = 0x778899;
    s.floor = 0;
    return s;
}

void ExpectDefaults(const RenderSettings& s)
{
    EXPECT_EQ(s.verticalAxis, 2);
    EXPECT_EQ(s.axisAngle, 240);
    EXPECT_EQ(s.displayScale, 1.0);
    EXPECT_EQ(s.material, 2);
    EXPECT_EQ(s.modelColor, MakeColorRef(200, 200, 200));
    EXPECT_EQ(s.transparency, 0);
    EXPECT_EQ(s.backColor, MakeColorRef(204, 204, 255));
    EXPECT_EQ(s.gradient, 1);
    EXPECT_EQ(s.backColor2, MakeColorRef(255, 255, 255));
    EXPECT_EQ(s.floor, 1);
}

void ExpectSame(const RenderSettings& a, const RenderSettings& b)
{
    EXPECT_EQ(a.verticalAxis, b.verticalAxis);
    EXPECT_EQ(a.axisAngle, b.axisAngle);
    EXPECT_EQ(a.displayScale, b.displayScale);
    EXPECT_EQ(a.material, b.material);
    EXPECT_EQ(a.modelColor, b.modelColor);
    EXPECT_EQ(a.transparency, b.transparency);
    EXPECT_EQ(a.backColor, b.backColor);
    EXPECT_EQ(a.gradient, b.gradient);
    EXPECT_EQ(a.backColor2, b.backColor2);
    EXPECT_EQ(a.floor, b.floor);
}

// Starting from CallerRecord rather than the defaults means any field that LoadRenderSettings
// failed to reset would show up as a caller value.
RenderSettings Loaded()
{
    RenderSettings s = CallerRecord();
    LoadRenderSettings(s);
    return s;
}

// Starts from a default record, so ReadDirect gives the defaults wherever the direct reader keeps
// what it was handed.
RenderSettings ReadDirect()
{
    RenderSettings s;
    ReadRenderSettingsFromRegistry(s);
    return s;
}

TEST(RenderSettingsRecord, DefaultConstructionGivesTheDefaults)
{
    ExpectDefaults(RenderSettings{});
}

TEST(RenderSettingsMaterials, NamesAndListOrder)
{
    // The offered list runs 0 to 4 and then 101, 102; MATERIAL_GLASS_CLEAR is not offered and,
    // with the out-of-range numbers below, has an empty name.
    const std::vector<int> offered(OfferedMaterials().begin(), OfferedMaterials().end());
    EXPECT_EQ(offered, (std::vector<int>{0, 1, 2, 3, 4, 101, 102}));
    EXPECT_EQ(MaterialName(MATERIAL_PLASTIC), "プラスティック面");
    EXPECT_EQ(MaterialName(MATERIAL_PAINTED), "塗装面");
    EXPECT_EQ(MaterialName(MATERIAL_MATTE), "つや消し");
    EXPECT_EQ(MaterialName(MATERIAL_METAL), "金属面");
    EXPECT_EQ(MaterialName(MATERIAL_GLASS), "ガラス");
    EXPECT_EQ(MaterialName(MATERIAL_GOLD), "金メッキ");
    EXPECT_EQ(MaterialName(MATERIAL_SILVER), "銀メッキ");
    for (int unnamed : {MATERIAL_GLASS_CLEAR, 6, 100, 103, -1})
        EXPECT_TRUE(MaterialName(unnamed).empty()) << unnamed;
}

TEST_F(RenderSettingsTest, EmptyStoreGivesDefaultsFromBothReaders)
{
    ExpectDefaults(Loaded());
    ExpectDefaults(ReadDirect());
    // An empty file counts the same as no file at all.
    WriteRaw("");
    ExpectDefaults(Loaded());
    ExpectDefaults(ReadDirect());
}

// No file exists here, yet the direct reader still applies the caller's glass preset: colour
// 0xFCFCFC and transparency 70 replace the caller's values.
TEST_F(RenderSettingsTest, MissingStoreKeepsCallerValuesButAppliesTheirPreset)
{
    RenderSettings s = CallerRecord();
    s.material = MATERIAL_GLASS;
    ReadRenderSettingsFromRegistry(s);
    RenderSettings expected = CallerRecord();
    expected.material = MATERIAL_GLASS;
    expected.modelColor = 0xFCFCFC;
    expected.transparency = 70;
    ExpectSame(s, expected);
}

TEST_F(RenderSettingsTest, UnreadableStoreLeavesTheRecordUntouched)
{
    // A directory at the settings path cannot be read as a file, and in that case the direct
    // reader applies no preset either.
    std::filesystem::create_directory(file);
    RenderSettings s = CallerRecord();
    s.material = MATERIAL_GLASS;
    const RenderSettings before = s;
    ReadRenderSettingsFromRegistry(s);
    ExpectSame(s, before); // no preset either
    ExpectDefaults(Loaded());
}

TEST_F(RenderSettingsTest, StoredValuesReachBothReaders)
{
    // PATH is not a render parameter and must not disturb the others. Colours are COLORREF, red in
    // the low byte: 255 is red, 65280 (0xFF00) is green and 16711680 (0xFF0000) is blue. SCALE=150
    // is a percent, giving the factor 1.5.
    WriteRaw("[ETC]\nAXIS=0\nANGLE=90\nSCALE=150\nPATH=/m.stl\n"
             "[COLOR]\nMATERIAL=1\nCOLOR=255\nTRANSP=20\nBACK=65280\nGRAD=0\n"
             "BACK2=16711680\nFLOOR=0\n");
    RenderSettings expected;
    expected.verticalAxis = 0;
    expected.axisAngle = 90;
    expected.displayScale = 1.5;
    expected.material = MATERIAL_PAINTED;
    expected.modelColor = MakeColorRef(255, 0, 0);
    expected.transparency = 20;
    expected.backColor = MakeColorRef(0, 255, 0);
    expected.gradient = 0;
    expected.backColor2 = MakeColorRef(0, 0, 255);
    expected.floor = 0;
    ExpectSame(Loaded(), expected);
    ExpectSame(ReadDirect(), expected);
}

struct PresetCase {
    int material;
    COLORREF storedColor;
    int storedTransparency;
    COLORREF expectedColor;
    int expectedTransparency;
};

void PrintTo(const PresetCase& c, std::ostream* os)
{
    *os << "material " << c.material;
}

// Joins the temporary-file fixture with a material case, so each preset runs against its own file.
class RenderSettingsPreset : public TempConfig, public ::testing::WithParamInterface<PresetCase>
{
};

TEST_P(RenderSettingsPreset, AppliesToTheRecordOnlyAndLeavesTheStore)
{
    const PresetCase& c = GetParam();
    WriteRaw("[COLOR]\nMATERIAL=" + std::to_string(c.material) +
             "\nCOLOR=" + std::to_string(c.storedColor) +
             "\nTRANSP=" + std::to_string(c.storedTransparency) + "\n");
    for (const RenderSettings& s : {Loaded(), ReadDirect()}) {
        EXPECT_EQ(s.material, c.material);
        EXPECT_EQ(s.modelColor, c.expectedColor);
        EXPECT_EQ(s.transparency, c.expectedTransparency);
    }
    // The preset must stay in the record: the file still holds the colour and transparency that
    // were written.
    const auto stored = ProfileStore(file).Read();
    EXPECT_EQ(stored->ReadInt("COLOR", "COLOR"), static_cast<std::int32_t>(c.storedColor));
    EXPECT_EQ(stored->ReadInt("COLOR", "TRANSP"), c.storedTransparency);
}

INSTANTIATE_TEST_SUITE_P(
    Materials, RenderSettingsPreset,
    ::testing::Values(PresetCase{MATERIAL_GLASS, 0x0000FF, 30, 0xFCFCFC, 70},
                      PresetCase{MATERIAL_GLASS_CLEAR, 0x0000FF, 30, 0xFCFCFC, 90},
                      PresetCase{MATERIAL_GOLD, 0x0000FF, 50, MakeColorRef(204, 158, 30), 0},
                      PresetCase{MATERIAL_SILVER, 0x0000FF, 50, MakeColorRef(240, 237, 230), 0},
                      PresetCase{MATERIAL_PLASTIC, 0x0000FF, 30, 0x0000FF, 30},
                      PresetCase{MATERIAL_METAL, 0x123456, 90, 0x123456, 90},
                      PresetCase{999, 0x0000FF, 30, 0x0000FF, 30}));

TEST(RenderSettingsMaterials, PresetChangesOnlyColourAndTransparency)
{
    RenderSettings s = CallerRecord();
    s.material = MATERIAL_GOLD;
    // Applied straight to a record, the gold preset replaces only colour and transparency; the
    // axis, angle, scale, background, gradient and floor keep their caller values.
    ApplyMaterialPreset(s);
    RenderSettings expected = CallerRecord();
    expected.material = MATERIAL_GOLD;
    expected.modelColor = 0x1E9ECC;
    expected.transparency = 0;
    ExpectSame(s, expected);
}

struct ScaleTextCase {
    const char* stored;
    double expected;
};

void PrintTo(const ScaleTextCase& c, std::ostream* os)
{
    *os << "SCALE=" << c.stored;
}

class RenderSettingsScaleText : public TempConfig,
                                public ::testing::WithParamInterface<ScaleTextCase>
{
};

TEST_P(RenderSettingsScaleText, PercentIsReadAsUnsigned32Bits)
{
    // The percent is read as an unsigned 32-bit value, so the text -100 and the text 4294967196
    // are the same bits, giving 4294967196 / 100 = 42949671.96.
    WriteRaw(std::string("[ETC]\nSCALE=") + GetParam().stored + "\n");
    EXPECT_DOUBLE_EQ(Loaded().displayScale, GetParam().expected);
    EXPECT_DOUBLE_EQ(ReadDirect().displayScale, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Stored, RenderSettingsScaleText,
                         ::testing::Values(ScaleTextCase{"100", 1.0}, ScaleTextCase{"175", 1.75},
                                           ScaleTextCase{"80", 0.8},
                                           // (2^32 - 100) / 100, both spellings of -100.
                                           ScaleTextCase{"-100", 42949671.96},
                                           ScaleTextCase{"4294967196", 42949671.96}));

TEST_F(RenderSettingsTest, ValuesThatAreNotIntegersCountAsMissing)
{
    // Each entry fails as an integer. 12.5 and 1e6 are not whole numbers, 0x65 is hexadecimal, +
    // and the empty text hold no digits, 4294967296 is 2^32 and does not fit 32 bits, and
    // -2147483649 is one below INT32_MIN.
    WriteRaw("[ETC]\nAXIS=one\nANGLE=12.5\nSCALE=4294967296\n"
             "[COLOR]\nMATERIAL=0x65\nCOLOR=\nTRANSP=-2147483649\nBACK=red\nGRAD=yes\n"
             "BACK2=1e6\nFLOOR=+\n");
    // Loaded falls back to the defaults even though it starts from CallerRecord.
    ExpectDefaults(Loaded());
    RenderSettings direct = CallerRecord();
    ReadRenderSettingsFromRegistry(direct);
    // The direct reader keeps every caller value, and metal's preset changes nothing.
    ExpectSame(direct, CallerRecord());
}

struct SaveScaleCase {
    double factor;
    int stored;
};

void PrintTo(const SaveScaleCase& c, std::ostream* os)
{
    *os << "factor " << c.factor;
}

class RenderSettingsSaveScale : public TempConfig,
                                public ::testing::WithParamInterface<SaveScaleCase>
{
};

TEST_P(RenderSettingsSaveScale, TruncatesTheTimesHundredTowardZero)
{
    // SaveScale stores the factor times 100, cut toward zero: 1.239 gives 123.9 and so 123, -1.239
    // gives -123, and 0.004 gives 0.
    SaveScale(GetParam().factor);
    EXPECT_EQ(ProfileStore(file).Read()->ReadInt("ETC", "SCALE"), GetParam().stored);
}

INSTANTIATE_TEST_SUITE_P(Factors, RenderSettingsSaveScale,
                         ::testing::Values(SaveScaleCase{0.8, 80}, SaveScaleCase{0.9, 90},
                                           SaveScaleCase{1.0, 100}, SaveScaleCase{1.1, 110},
                                           SaveScaleCase{1.2, 120}, SaveScaleCase{1.3, 130},
                                           SaveScaleCase{1.4, 140}, SaveScaleCase{1.5, 150},
                                           SaveScaleCase{1.6, 160}, SaveScaleCase{2.0, 200},
                                           SaveScaleCase{3.0, 300}, SaveScaleCase{1.75, 175},
                                           SaveScaleCase{1.239, 123}, SaveScaleCase{-1.239, -123},
                                           SaveScaleCase{0.004, 0}));

TEST_F(RenderSettingsTest, SaveScaleIgnoresFactorsWithoutA32BitPercent)
{
    // 150 is written first, so each refused factor below can be seen to leave it in place.
    SaveScale(1.5);
    for (double bad : {std::numeric_limits<double>::quiet_NaN(),
                       std::numeric_limits<double>::infinity(), 1e10, -1e10, 21474836.48}) {
        SaveScale(bad);
        EXPECT_EQ(ProfileStore(file).Read()->ReadInt("ETC", "SCALE"), 150) << bad;
    }
    // 21474836.47 times 100 is 2147483647, exactly INT32_MAX, which still fits. 21474836.48 is one
    // past it and was refused above.
    SaveScale(21474836.47);
    EXPECT_EQ(ProfileStore(file).Read()->ReadInt("ETC", "SCALE"), INT32_MAX);
}

struct WriterCase {
    const char* section;
    const char* entry;
    std::function<void()> write;
    std::int32_t expected;
};

TEST_F(RenderSettingsTest, EachWriterStoresItsOneValueAtOnce)
{
    // The writers run in this order against one file, and after each one every earlier entry is
    // checked too, so no writer may drop or overwrite another's entry.
    const std::vector<WriterCase> cases = {
        {"ETC", "AXIS", [] { SaveAxis(0); }, 0},
        {"ETC", "ANGLE", [] { SaveAngle(330); }, 330},
        {"ETC", "SCALE", [] { SaveScale(2.0); }, 200},
        {"COLOR", "MATERIAL", [] { SaveMaterial(MATERIAL_SILVER); }, 102},
        {"COLOR", "COLOR", [] { SaveModelColor(MakeColorRef(1, 2, 3)); }, 0x030201},
        {"COLOR", "TRANSP", [] { SaveTransparency(90); }, 90},
        {"COLOR", "BACK", [] { SaveBackColor(0xFFCCCC); }, 16764108},
        {"COLOR", "GRAD", [] { SaveGradient(0); }, 0},
        {"COLOR", "BACK2", [] { SaveBackColor2(0x000000); }, 0},
        {"COLOR", "FLOOR", [] { SaveFloor(0); }, 0},
    };
    const ProfileStore store(file);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        cases[i].write();
        const auto snapshot = store.Read();
        EXPECT_EQ(snapshot->ReadInt(cases[i].section, cases[i].entry), cases[i].expected)
            << cases[i].entry;
        // Every earlier write is still there.
        for (std::size_t j = 0; j < i; ++j)
            EXPECT_EQ(snapshot->ReadInt(cases[j].section, cases[j].entry), cases[j].expected)
                << cases[j].entry;
    }
    const RenderSettings s = ReadDirect();
    EXPECT_EQ(s.verticalAxis, 0);
    EXPECT_EQ(s.axisAngle, 330);
    EXPECT_EQ(s.displayScale, 2.0);
    // SaveMaterial wrote silver above, so on reading, the silver preset colour MakeColorRef(240,
    // 237, 230) = 0xE6EDF0 replaces the stored 0x030201.
    EXPECT_EQ(s.modelColor, 0xE6EDF0u); // silver preset over the stored colour
    EXPECT_EQ(s.backColor, 0xFFCCCCu);
    EXPECT_EQ(s.floor, 0);
}

TEST_F(RenderSettingsTest, ColourWithTopByteSetRoundTrips)
{
    // The top byte makes the stored int32 negative; both readers must turn it back into the same
    // unsigned colour.
    SaveModelColor(0xFF00FF00);
    EXPECT_EQ(ReadDirect().modelColor, 0xFF00FF00u);
    EXPECT_EQ(Loaded().modelColor, 0xFF00FF00u);
}

TEST_F(RenderSettingsTest, WriteIsSeenByTheNextRebuild)
{
    // Each read goes to the file again, so every save shows on the next ReadDirect without a
    // reload step.
    EXPECT_EQ(ReadDirect().axisAngle, 240);
    SaveAngle(60);
    EXPECT_EQ(ReadDirect().axisAngle, 60);
    SaveMaterial(MATERIAL_GLASS);
    // Glass forces transparency 70 over the stored value, while matte has no preset, so the 10
    // saved after it is read back as is.
    EXPECT_EQ(ReadDirect().transparency, 70);
    SaveMaterial(MATERIAL_MATTE);
    SaveTransparency(10);
    EXPECT_EQ(ReadDirect().transparency, 10);
}

TEST_F(RenderSettingsTest, CorruptStoreGivesDefaultsAndKeepsCallerValues)
{
    // The length 30 is given because the text holds NUL bytes, which would otherwise end the
    // string early. Data that is not settings text reads like a missing file.
    WriteRaw(std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR[ETC\nAXIS\n=\n\xff\xfe", 30));
    ExpectDefaults(Loaded());
    RenderSettings direct = CallerRecord();
    ReadRenderSettingsFromRegistry(direct);
    ExpectSame(direct, CallerRecord());
}

TEST_F(RenderSettingsTest, FailedWriteIsIgnored)
{
    SaveAxis(1);
    std::filesystem::remove(file);
    // Removing the file drops the AXIS=1 written above, and the directory in its place makes later
    // writes fail.
    std::filesystem::create_directory(file); // the store can no longer be replaced
    SaveAxis(0);
    SaveScale(3.0);
    // The failed writes neither throw nor replace the directory, and nothing they tried to store
    // is read back.
    EXPECT_TRUE(std::filesystem::is_directory(file));
    ExpectDefaults(Loaded());
}

} // namespace
