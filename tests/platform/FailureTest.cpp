// Failure messages, the regular-file check that fills them, and little-endian fields.
#include "platform/sys/Failure.h"
#include "platform/sys/LittleEndian.h"
#include "platform/sys/RegularFile.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sys/stat.h>

#include "ChildProcess.h"
#include "TestSupport.h"
#include "platform/CArchive.h"

namespace
{

TEST(Failure, MessageNamesWhatWasTriedOnWhatAndWhy)
{
    // The message takes the form "cannot <action> <what>: <reason>". An empty what drops the name
    // and its space, and an empty reason drops the colon part.
    const struct {
        Failure failure;
        const char* message;
    } cases[] = {
        {{"write", "out.png", "No space left on device", ENOSPC},
         "cannot write out.png: No space left on device"},
        {{"render", "gear.stl at 801x600", "not enough memory for the floor shadow", ENOMEM},
         "cannot render gear.stl at 801x600: not enough memory for the floor shadow"},
        {{"read", "", "no reason", 0}, "cannot read: no reason"},
        {{"read", "a.conf", "", 0}, "cannot read a.conf"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.failure.Message(), c.message);
}

TEST(Failure, HelpersFillOnlyWhenAsked)
{
    // With a null Failure the helpers still return false, so a caller can return their result
    // directly either way.
    EXPECT_FALSE(FailWithErrno(nullptr, "write", "a", ENOSPC));
    Failure failure;
    EXPECT_FALSE(FailWithErrno(&failure, "write", "a", ENOSPC));
    // The reason is the strerror text of the number given, which is kept alongside it.
    EXPECT_EQ(failure.reason, std::strerror(ENOSPC));
    EXPECT_EQ(failure.errorNumber, ENOSPC);
    EXPECT_FALSE(FailOutOfMemory(&failure, "render", "b", "the picture"));
    EXPECT_EQ(failure.Message(), "cannot render b: not enough memory for the picture");
}

TEST(RegularFile, OnlyRegularFilesOpenAndNothingBlocks)
{
    TempDir dir;
    const std::string fifo = dir.File("model.stl");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::ofstream(dir.File("plain")) << "x";
    const struct {
        std::string path;
        std::string reason;
        int error;
    } cases[] = {
        {fifo, "not a regular file", 0},
        {"/dev/zero", "not a regular file", 0},
        {dir.path, std::strerror(EISDIR), EISDIR},
        {dir.File("missing"), std::strerror(ENOENT), ENOENT},
    };
    // A blocking open of the FIFO would never return; the child is killed at the deadline.
    const ChildOutcome outcome = RunInChild(
        [&] {
            // Exit 1 marks a case that opened, or that gave the wrong message or number. The FIFO
            // and /dev/zero carry error 0, because they are refused for their kind, not by a
            // system call.
            for (const auto& c : cases) {
                Failure failure;
                if (OpenRegularFile(c.path.c_str(), &failure) != nullptr ||
                    failure.Message() != "cannot read " + c.path + ": " + c.reason ||
                    failure.errorNumber != c.error)
                    return 1;
            }
            std::FILE* file =
                OpenRegularFile(dir.File("plain").c_str(), static_cast<Failure*>(nullptr));
            const bool read = file != nullptr && std::fgetc(file) == 'x';
            if (file)
                std::fclose(file);
            return read ? 0 : 2;
        },
        std::chrono::seconds(60));
    // finished is false only if the child outlived its deadline, which here would mean an open
    // blocked.
    EXPECT_TRUE(outcome.finished && outcome.exited && outcome.status == 0) << Describe(outcome);
}

TEST(CArchiveFile, AFifoIsNotOpenedForLoading)
{
    TempDir dir;
    const std::string fifo = dir.File("scene.arc");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Run in a child because opening a FIFO for reading blocks until a writer appears.
    const ChildOutcome outcome = RunInChild(
        [&] {
            CFileArchiveStream stream(fifo, CFileArchiveStream::OpenMode::read);
            // Exit 0 only if the stream refused to open the FIFO.
            return stream.IsOpen() ? 1 : 0;
        },
        std::chrono::seconds(60));
    EXPECT_TRUE(outcome.finished && outcome.exited && outcome.status == 0) << Describe(outcome);
}

TEST(LittleEndian, FieldsWrittenReadBackByteByByte)
{
    unsigned char bytes[8] = {};
    // Lowest byte first: 0x0102 is stored as 02 01, and the 32- and 64-bit forms follow the same
    // order.
    WriteLittleEndianUInt16(bytes, 0x0102);
    EXPECT_EQ(bytes[0], 0x02);
    EXPECT_EQ(bytes[1], 0x01);
    EXPECT_EQ(ReadLittleEndianUInt16(bytes), 0x0102);
    WriteLittleEndianUInt32(bytes, 0xA1B2C3D4u);
    EXPECT_EQ(bytes[0], 0xD4);
    EXPECT_EQ(bytes[3], 0xA1);
    EXPECT_EQ(ReadLittleEndianUInt32(bytes), 0xA1B2C3D4u);
    WriteLittleEndianUInt64(bytes, 0x0102030405060708ull);
    EXPECT_EQ(bytes[0], 0x08);
    EXPECT_EQ(bytes[7], 0x01);
    EXPECT_EQ(ReadLittleEndianUInt64(bytes), 0x0102030405060708ull);
}

} // namespace
