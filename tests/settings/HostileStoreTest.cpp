// Settings stores that are not ours to read: refused whole, never replaced, and quiet.
#include "platform/ProfileStore.h"
#include "settings/RenderSettings.h"

#include "TempConfig.h"

#include <sys/stat.h>

#include "ChildProcess.h"
#include "StandardError.h"

namespace
{

struct HostileStore {
    const char* name;
    std::string text;
    const char* reason;
};

void PrintTo(const HostileStore& c, std::ostream* os)
{
    *os << c.name;
}

std::string Repeat(const std::string& piece, int times)
{
    std::string text;
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

std::string DeepHeader(int levels)
{
    std::string header = "[a";
    for (int i = 1; i < levels; ++i)
        header += "/a";
    return header + "]\n";
}

using HostileStoreTest = TempConfig;

class HostileStores : public TempConfig, public ::testing::WithParamInterface<HostileStore>
{
};

TEST_P(HostileStores, AreRefusedUnreplacedAndQuiet)
{
    const HostileStore& c = GetParam();
    WriteRaw(c.text);
    const std::string errors = dir / "stderr.txt";
    // A crash inside the parser must fail this test, not end the test program.
    const ChildOutcome outcome = RunInChild(
        [&] {
            int code = 0;
            const std::string printed = StandardErrorOf(errors, [&] {
                Failure failure;
                if (ProfileStore(file).Read(&failure).has_value())
                    code = 1;
                else if (failure.Message() != "cannot read " + file.string() + ": " + c.reason)
                    code = 2;
                else if (ProfileStore(file).GetProfileInt("ETC", "AXIS", 7) != 7)
                    code = 3;
                else if (ProfileStore(file).WriteProfileInt("ETC", "AXIS", 1))
                    code = 4;
                RenderSettings settings;
                if (ReadRenderSettingsFromRegistry(settings, nullptr) || settings.axisAngle != 240)
                    code = 5;
            });
            return code != 0 ? code : printed.empty() ? 0 : 6;
        },
        std::chrono::seconds(120));
    ASSERT_TRUE(outcome.finished && outcome.exited) << Describe(outcome);
    EXPECT_EQ(outcome.status, 0) << "1: read; 2: another reason; 3: not the default; "
                                    "4: replaced; 5: the record was changed; 6: printed on stderr";
    EXPECT_EQ(ReadRaw(), c.text) << "the store must stay as it was";
}

INSTANTIATE_TEST_SUITE_P(
    Texts, HostileStores,
    ::testing::Values(
        // wxFileConfig nests a group per level and recurses through them.
        HostileStore{"HeaderTwoHundredThousandLevelsDeep", DeepHeader(200000),
                     "sections nested too deep for a settings file"},
        HostileStore{"HeaderSixtySixLevelsDeep", "[ETC]\nAXIS=1\n" + DeepHeader(66),
                     "sections nested too deep for a settings file"},
        // Each repeat would print an assertion of wxWidgets on standard error.
        HostileStore{"RepeatedSection", "[ETC]\nAXIS=1\n[COLOR]\nFLOOR=0\n[ETC]\nANGLE=30\n",
                     "malformed settings text (a section named twice?)"},
        HostileStore{"SectionRepeatedInOtherCase", "[ETC]\nAXIS=1\n[etc]\nANGLE=30\n",
                     "malformed settings text (a section named twice?)"},
        HostileStore{"ManyRepeats", Repeat("[ETC]\n", 5000),
                     "malformed settings text (a section named twice?)"},
        // Every line costs wxFileConfig time on each of the many reads.
        HostileStore{"TooManyLines", "[ETC]\n" + Repeat("#\n", 10000),
                     "too many lines for a settings file"},
        // wxFileConfig would stop at it, and a rewrite would drop what follows.
        HostileStore{"NulByte", std::string("[ETC]\nAXIS=1\n") + '\0' + "[COLOR]\nFLOOR=0\n",
                     "a NUL byte, which no settings text holds"}),
    [](const ::testing::TestParamInfo<HostileStore>& info) { return info.param.name; });

TEST_F(HostileStoreTest, OrdinaryNestingAndLengthStillRead)
{
    // Sixty-four levels, and a store just under the line limit of a read.
    WriteRaw("[ETC]\nAXIS=1\n" + DeepHeader(64) + "X=2\n" + Repeat("#\n", 9990));
    EXPECT_EQ(ProfileStore(file).GetProfileInt("ETC", "AXIS", 7), 1);
    // Well under the limit of a write.
    WriteRaw("[ETC]\nAXIS=1\n" + DeepHeader(64) + "X=2\n" + Repeat("#\n", 4000));
    const ProfileStore store(file);
    EXPECT_TRUE(store.WriteProfileInt("ETC", "ANGLE", 30));
    EXPECT_EQ(store.GetProfileInt("ETC", "ANGLE", 7), 30);
}

TEST_F(HostileStoreTest, AStoreNearTheReadLimitIsNeverWrittenPastIt)
{
    // The viewer's close writes a few values into sections the store may not have yet.
    const std::string original = "[ETC]\nAXIS=1\n" + Repeat("#\n", 9993);
    WriteRaw(original);
    const ProfileStore store(file);
    Failure failure;
    EXPECT_FALSE(store.WriteProfileInt("Workspace", "Left", 10, &failure));
    EXPECT_EQ(failure.Message(), "cannot write " + file.string() +
                                     ": too many lines for a settings file (the store is left "
                                     "as it was)");
    for (const char* entry : {"Top", "Width", "Height", "Maximized", "PaneLayout"})
        store.WriteProfileInt("Workspace", entry, 1);
    EXPECT_EQ(ReadRaw(), original);
    EXPECT_EQ(store.GetProfileInt("ETC", "AXIS", 7), 1) << "the store must still read";
}

TEST_F(HostileStoreTest, AValueThatWouldMakeTheStoreTooLargeIsRefused)
{
    WriteRaw("[ETC]\nAXIS=1\n");
    const ProfileStore store(file);
    EXPECT_FALSE(store.WriteProfileString("Workspace", "PaneLayout", std::string(3900000, 'x')));
    EXPECT_EQ(ReadRaw(), "[ETC]\nAXIS=1\n");
    EXPECT_TRUE(store.Read().has_value());
}

TEST_F(HostileStoreTest, WriteFailureSaysWhy)
{
    WriteRaw("not a directory");
    Failure failure;
    EXPECT_FALSE(ProfileStore(file / "Triglance.conf").WriteProfileInt("ETC", "AXIS", 2, &failure));
    EXPECT_EQ(failure.Message(),
              "cannot write " + (file / "Triglance.conf").string() + ": Not a directory");
}

} // namespace
