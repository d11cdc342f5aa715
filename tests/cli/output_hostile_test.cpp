// `triglance FILE --output OUT` as a whole process against hostile surroundings: material
// images that are no files, too little memory, a full disk, settings stores that are not ours.
#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "ChildProcess.h"
#include "FileText.h"
#include "TestSupport.h"

namespace
{

namespace fs = std::filesystem;

// A binary STL of a tetrahedron standing on z = 0.
std::string Tetrahedron()
{
    // Each facet lists three corner indices; the normals are zero, and the file is 84 + 4 * 50 =
    // 284 bytes.
    const float corners[4][3] = {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {3, 3, 10}};
    const int facets[4][3] = {{0, 2, 1}, {0, 1, 3}, {1, 2, 3}, {2, 0, 3}};
    std::string file(80, '\0');
    const std::uint32_t count = 4;
    file.append(reinterpret_cast<const char*>(&count), 4);
    for (const auto& facet : facets) {
        const float normal[3] = {0, 0, 0};
        file.append(reinterpret_cast<const char*>(normal), 12);
        for (int corner : facet)
            file.append(reinterpret_cast<const char*>(corners[corner]), 12);
        file.append(2, '\0');
    }
    return file;
}

// A binary STL of a sphere of rings x segments x 2 facets.
std::string Sphere(int rings, int segments)
{
    // Ring 0 is the pole at z = 10 and ring rings the opposite pole on a radius-10 sphere; segment
    // segments gives the same angle as segment 0, closing each ring.
    const auto point = [&](int ring, int segment) {
        const double polar = M_PI * ring / rings, around = 2 * M_PI * segment / segments;
        return std::array<float, 3>{static_cast<float>(10 * std::sin(polar) * std::cos(around)),
                                    static_cast<float>(10 * std::sin(polar) * std::sin(around)),
                                    static_cast<float>(10 * std::cos(polar))};
    };
    std::string file(80, '\0');
    // For Sphere(300, 334) this is 2 * 300 * 334 = 200,400 facets.
    const std::uint32_t count = 2u * static_cast<std::uint32_t>(rings * segments);
    file.append(reinterpret_cast<const char*>(&count), 4);
    const auto facet = [&file](const std::array<float, 3>& a, const std::array<float, 3>& b,
                               const std::array<float, 3>& c) {
        const float normal[3] = {0, 0, 0};
        file.append(reinterpret_cast<const char*>(normal), 12);
        for (const auto* corner : {&a, &b, &c})
            file.append(reinterpret_cast<const char*>(corner->data()), 12);
        file.append(2, '\0');
    };
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            // Each ring-and-segment cell is split into two triangles along its diagonal.
            facet(point(r, s), point(r + 1, s), point(r + 1, s + 1));
            facet(point(r, s), point(r + 1, s + 1), point(r, s + 1));
        }
    return file;
}

class OutputHostile : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // TempDir must have created its folder; every file below is placed inside it.
        ASSERT_FALSE(dir.path.empty());
        model = dir.File("model.stl");
        std::ofstream(model, std::ios::binary) << Tetrahedron();
        // A store of our own that does not exist: nothing of the user's is read.
        environment = {"TRIGLANCE_CONFIG=" + dir.File("settings.conf")};
    }

    // The arguments come by value so the binary can be put in front; each run gets 120 seconds and
    // the given resource limits.
    ChildOutcome Run(std::vector<std::string> arguments, const ChildLimits& limits = {})
    {
        arguments.insert(arguments.begin(), TRIGLANCE_BINARY);
        return RunProgram(arguments, environment, dir.File("out.txt"), dir.File("err.txt"),
                          std::chrono::seconds(120), limits);
    }
    std::string Errors() { return ReadFileText(dir.File("err.txt")); }

    TempDir dir{"triglance-output-hostile"};
    std::string model;
    std::vector<std::string> environment;
};

TEST_F(OutputHostile, MaterialImagesThatAreNoFilesDoNotHangTheRender)
{
    const std::string materials = dir.File("materials");
    fs::create_directory(materials);
    const std::string gold = materials + "/Gold.mgi";
    const std::string silver = materials + "/Silver.mgi";
    const std::string image = std::string("\x01\x00\x01\x00\xC0\xC0\xC0", 7);
    environment.push_back("TRIGLANCE_MATERIAL_DIR=" + materials);
    // A FIFO would block the open; a device that never ends would be read for gigabytes.
    ASSERT_EQ(::mkfifo(gold.c_str(), 0600), 0);
    std::ofstream(silver, std::ios::binary) << image;
    for (const char* material : {"gold", "silver"}) {
        const ChildOutcome outcome =
            Run({model, "--output", dir.File("a.png"), "--size", "64x48", "--material", material});
        EXPECT_TRUE(outcome.finished && outcome.exited && outcome.status == 0)
            << material << ": " << Describe(outcome) << "\n"
            << Errors();
    }
    fs::remove(gold);
    fs::remove(silver);
    std::ofstream(gold, std::ios::binary) << image;
    // Now gold is the regular file and silver a link to an endless device.
    fs::create_symlink("/dev/urandom", silver);
    const ChildOutcome outcome =
        Run({model, "--output", dir.File("a.png"), "--size", "64x48", "--material", "silver"});
    EXPECT_TRUE(outcome.finished && outcome.exited && outcome.status == 0)
        << Describe(outcome) << "\n"
        << Errors();
}

TEST_F(OutputHostile, APictureTooLargeForTheMemoryIsReported)
{
    if (!kAddressSpaceCanBeLimited)
        GTEST_SKIP() << "a sanitized build cannot run under an address-space limit";
    // The smallest address-space limit (to 16 MiB) under which an 8 x 8 picture still renders.
    const auto rendersUnder = [&](rlim_t limit) {
        ChildLimits limits;
        limits.addressSpace = limit;
        const ChildOutcome outcome =
            Run({model, "--output", dir.File("small.png"), "--size", "8x8"}, limits);
        return outcome.finished && outcome.exited && outcome.status == 0;
    };
    // Limits step in 16 MiB; low and high stay multiples of kStep, and the search ends when they
    // are one step apart.
    constexpr rlim_t kStep = rlim_t{16} << 20;
    rlim_t low = 4 * kStep;     // fails: not even the libraries fit
    rlim_t high = 1024 * kStep; // 16 GiB
    // 16 GiB must be enough, or the search below has no passing bound.
    ASSERT_TRUE(rendersUnder(high));
    while (high - low > kStep) {
        // Half the gap, rounded down to whole steps: from 64 MiB and 16384 MiB, half of 16320 is
        // 8160 MiB, 510 steps, so middle is 8224 MiB.
        const rlim_t middle = low + (high - low) / 2 / kStep * kStep;
        (rendersUnder(middle) ? high : low) = middle;
    }
    // With a little more room than that, the 1 GiB of a 16384 x 16384 picture is out of reach.
    ChildLimits limits;
    // Four steps, 64 MiB, above the smallest passing limit.
    limits.addressSpace = high + 4 * kStep;
    const ChildOutcome outcome = Run(
        {model, "--output", dir.File("big.png"), "--size", "16384x16384", "--floor", "on"}, limits);
    ASSERT_TRUE(outcome.finished && outcome.exited) << Describe(outcome);
    EXPECT_EQ(outcome.status, 2);
    EXPECT_NE(Errors().find("triglance: cannot render " + model +
                            " at 16384x16384: not enough memory for "),
              std::string::npos)
        << Errors();
    // No partial picture may be left at the output path.
    EXPECT_FALSE(fs::exists(dir.File("big.png")));
}

TEST_F(OutputHostile, UnderAnyAddressSpaceLimitTheFrameIsDrawnOrRefusedWithAReason)
{
    if (!kAddressSpaceCanBeLimited)
        GTEST_SKIP() << "a sanitized build cannot run under an address-space limit";
    // 200,000 facets at 1600 x 1200 with the floor: the driver's own allocations while it
    // draws fail unchecked somewhere in this range unless the frame's room is there first.
    const std::string sphere = dir.File("sphere.stl");
    std::ofstream(sphere, std::ios::binary) << Sphere(300, 334);
    bool rendered = false;
    // Thirteen runs from 300 to 900 MiB in steps of 50.
    for (rlim_t megabytes = 300; megabytes <= 900; megabytes += 50) {
        SCOPED_TRACE(std::to_string(megabytes) + " MiB");
        ChildLimits limits;
        // Shifting by 20 turns the MiB count into bytes.
        limits.addressSpace = megabytes << 20;
        const std::string out = dir.File("sphere.png");
        const ChildOutcome outcome =
            Run({sphere, "--output", out, "--size", "1600x1200", "--floor", "on"}, limits);
        ASSERT_TRUE(outcome.finished && outcome.exited) << Describe(outcome);
        if (outcome.status == 0) {
            rendered = true;
            EXPECT_TRUE(fs::exists(out));
        } else {
            EXPECT_EQ(outcome.status, 2);
            EXPECT_NE(Errors().find(": not enough memory for "), std::string::npos) << Errors();
            EXPECT_FALSE(fs::exists(out));
        }
        // Removed so the next limit's existence check starts without an earlier picture.
        fs::remove(out);
    }
    EXPECT_TRUE(rendered) << "not even 900 MiB were enough";
}

TEST_F(OutputHostile, AFullDiskLeavesTheOldPictureAndSaysWhy)
{
    for (const char* name : {"old.png", "old.bmp"}) {
        const std::string out = dir.File(name);
        const std::string old(1000, 'o');
        std::ofstream(out, std::ios::binary) << old;
        ChildLimits limits;
        // A write past 4096 bytes fails with EFBIG, the reason the expected message carries.
        limits.fileSize = 4096; // a 320 x 200 picture takes more
        const ChildOutcome outcome = Run({model, "--output", out, "--size", "320x200"}, limits);
        ASSERT_TRUE(outcome.finished && outcome.exited) << Describe(outcome);
        EXPECT_EQ(outcome.status, 2) << name;
        EXPECT_EQ(Errors(), "triglance: cannot write " + out + ": " + std::strerror(EFBIG) + "\n");
        // The 1000-byte old file must be untouched after the failed write.
        EXPECT_EQ(ReadFileText(out), old) << name;
    }
    int entries = 0;
    for (const auto& entry : fs::directory_iterator(dir.path))
        entries += entry.path().filename().string().rfind(".old.", 0) == 0 ? 1 : 0;
    EXPECT_EQ(entries, 0) << "a temporary was left behind";
}

TEST_F(OutputHostile, MessagesCarryTheSystemsReason)
{
    // The missing parent folders make the write fail with ENOENT; the whole of stderr is compared.
    const std::string out = dir.File("no/such/dir/a.png");
    const ChildOutcome outcome = Run({model, "--output", out});
    ASSERT_TRUE(outcome.finished && outcome.exited) << Describe(outcome);
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(Errors(), "triglance: cannot write " + out + ": " + std::strerror(ENOENT) + "\n");
}

TEST_F(OutputHostile, HelpSaysWhatABmpDoesToTheWidth)
{
    const ChildOutcome outcome = Run({"--output", "--help"});
    ASSERT_TRUE(outcome.finished && outcome.exited && outcome.status == 0) << Describe(outcome);
    const std::string help = ReadFileText(dir.File("out.txt"));
    EXPECT_NE(help.find("a multiple of 4 pixels"), std::string::npos) << help;
    EXPECT_NE(help.find("801 gives 800"), std::string::npos) << help;
    EXPECT_NE(help.find("a PNG keeps the size"), std::string::npos) << help;
}

TEST_F(OutputHostile, SettingsStoresThatAreNotOursAreSetAsideQuietly)
{
    const std::string store = dir.File("settings.conf");
    // One section header nested 200,000 levels deep.
    std::string deep = "[a";
    for (int i = 0; i < 200000; ++i)
        deep += "/a";
    deep += "]\n";
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"deep", deep},
        {"repeated", "[ETC]\nAXIS=1\n[COLOR]\nFLOOR=0\n[ETC]\nANGLE=30\n[COLOR]\nGRAD=0\n"},
    };
    for (const auto& c : cases) {
        std::ofstream(store, std::ios::binary | std::ios::trunc) << c.text;
        const ChildOutcome outcome = Run({model, "--output", dir.File("a.bmp"), "--size", "64x48"});
        ASSERT_TRUE(outcome.finished && outcome.exited) << c.name << ": " << Describe(outcome);
        EXPECT_EQ(outcome.status, 0) << c.name;
        // One line saying why the stored parameters were not used, and nothing of wxWidgets.
        const std::string errors = Errors();
        // rfind at position 0 checks that stderr begins with the warning.
        EXPECT_EQ(errors.rfind("triglance: warning: cannot read " + store + ": ", 0), 0u)
            << c.name << ": " << errors;
        // Exactly one newline means exactly one line on stderr.
        EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << c.name << ": " << errors;
        // The store is left byte for byte as written, not rewritten or removed.
        EXPECT_EQ(ReadFileText(store), c.text) << c.name;
    }
}

} // namespace
