// Binary archives of CObject trees over a byte stream (memory or file). A
// CArchive borrows its stream; objects read by ReadObject belong to the caller.
//
// Layout. Every scalar is little-endian: 32-bit integers and floats take 4
// bytes, doubles 8. Raw blocks are written as they are. WriteObject puts one
// 32-bit tag word in front of each object's own Serialize data:
//   0x00000000            a null object; nothing follows
//   0xFFFFFFFF            a class new to this archive; then its schema number
//                         (uint32, without VERSIONABLE_SCHEMA), the length of
//                         its name (uint32, 1 to 64) and the name's ASCII bytes
//   1 .. 0x7FFFFFFF       a class already seen: 1 is the first class that
//                         appeared in the archive, 2 the second, and so on
// Reading checks the name against the registry, the schema against the
// registered one, the class against what the caller expects, and every count
// against the bytes left in the stream before anything is allocated.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/CArchiveException.h"
#include "platform/CObject.h"

// The bytes under an archive.
class CArchiveStream
{
  public:
    static constexpr std::uint64_t unknownSize = std::numeric_limits<std::uint64_t>::max();

    virtual ~CArchiveStream() = default;
    // Reads up to size bytes; returns how many arrived.
    virtual std::size_t Read(void* buffer, std::size_t size) = 0;
    // Appends size bytes; false when not all of them could be written.
    virtual bool Write(const void* data, std::size_t size) = 0;
    // Bytes left to read, or unknownSize.
    virtual std::uint64_t Remaining() const = 0;
    // Pushes buffered bytes out; false on failure.
    virtual bool Flush() { return true; }
};

// A growable byte buffer, for storing, or a fixed one, for loading.
class CMemoryArchiveStream : public CArchiveStream
{
  public:
    CMemoryArchiveStream() = default;
    explicit CMemoryArchiveStream(std::vector<std::uint8_t> bytes);

    std::size_t Read(void* buffer, std::size_t size) override;
    bool Write(const void* data, std::size_t size) override;
    std::uint64_t Remaining() const override { return bytes.size() - position; }

    const std::vector<std::uint8_t>& Bytes() const { return bytes; }

  private:
    std::vector<std::uint8_t> bytes;
    std::size_t position = 0;
};

// A file, opened by path (and closed by this object) or borrowed as a FILE*.
class CFileArchiveStream : public CArchiveStream
{
  public:
    enum class OpenMode { read, write };

    CFileArchiveStream(const std::filesystem::path& path, OpenMode mode);
    // Uses an open stream that the caller keeps and closes.
    explicit CFileArchiveStream(std::FILE* file);
    ~CFileArchiveStream() override;
    CFileArchiveStream(const CFileArchiveStream&) = delete;
    CFileArchiveStream& operator=(const CFileArchiveStream&) = delete;

    bool IsOpen() const { return file != nullptr; }

    std::size_t Read(void* buffer, std::size_t size) override;
    bool Write(const void* data, std::size_t size) override;
    std::uint64_t Remaining() const override;
    bool Flush() override;

  private:
    void MeasureSize();

    std::FILE* file = nullptr;
    bool owned = false;
    std::uint64_t size = unknownSize; // of a seekable file opened for reading
    std::uint64_t position = 0;
};

class CArchive
{
  public:
    enum Mode { store = 0, load = 1 };

    CArchive(CArchiveStream& stream, Mode mode);
    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;

    bool IsLoading() const { return mode == load; }
    bool IsStoring() const { return mode == store; }

    CArchive& operator<<(std::int32_t value);
    CArchive& operator<<(std::uint32_t value);
    CArchive& operator<<(float value);
    CArchive& operator<<(double value);
    CArchive& operator>>(std::int32_t& value);
    CArchive& operator>>(std::uint32_t& value);
    CArchive& operator>>(float& value);
    CArchive& operator>>(double& value);

    // Raw bytes. Read fills all size bytes or throws endOfFile.
    void Write(const void* data, std::size_t size);
    void Read(void* buffer, std::size_t size);

    // Arrays of 32-bit values, each as its 4 little-endian bytes, in one block.
    void WriteArray(const std::int32_t* values, std::size_t n);
    void WriteArray(const float* values, std::size_t n);
    void ReadArray(std::int32_t* values, std::size_t n);
    void ReadArray(float* values, std::size_t n);

    // Writes the class tag of object (or a null tag) and then its Serialize data.
    void WriteObject(const CObject* object);
    // Reads one tagged object, created through the registry. Returns nullptr for
    // a null tag; throws badClass when the class is not expected or a kind of it.
    CObject* ReadObject(const CRuntimeClass* expected);
    // The same, for a required object of class T (never null).
    template <class T> std::unique_ptr<T> ReadObjectOf()
    {
        std::unique_ptr<CObject> object(ReadObject(T::StaticRuntimeClass()));
        if (!object)
            throw CArchiveException(CArchiveException::badClass,
                                    "a null object where one is required");
        return std::unique_ptr<T>(static_cast<T*>(object.release()));
    }

    // Throws endOfFile unless the stream still holds at least bytes to read.
    // Call it with the smallest size a count implies before allocating for it.
    // A stream of unknown size (a pipe) is trusted up to unknownSizeLimit.
    void EnsureAvailable(std::uint64_t bytes) const;
    static constexpr std::uint64_t unknownSizeLimit = 64u << 20;

    // Flushes the stream; throws writeFailed when that fails.
    void Flush();

  private:
    void RequireStoring() const;
    void RequireLoading() const;
    void PutBytes(const void* data, std::size_t size);
    void GetBytes(void* buffer, std::size_t size);
    void PutWords(const void* values, std::size_t n);
    void GetWords(void* values, std::size_t n);
    const CRuntimeClass* ReadClassTag();

    CArchiveStream& stream;
    Mode mode;
    int depth = 0;
    std::unordered_map<const CRuntimeClass*, std::uint32_t> storedClasses;
    std::vector<const CRuntimeClass*> loadedClasses;
};
