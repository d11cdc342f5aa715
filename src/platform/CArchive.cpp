// Tag layout: see CArchive.h. In short, each object is preceded by one uint32:
// 0 for null, 0xFFFFFFFF + schema + name length + name for a class new to the
// archive, or the 1-based index of a class seen before.
#include "platform/CArchive.h"

#include "platform/sys/LittleEndian.h"
#include "platform/sys/RegularFile.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <utility>

namespace
{

// A zero tag stands for a null object, so no class index can be zero and indices start at 1.
constexpr std::uint32_t nullTag = 0;
constexpr std::uint32_t newClassTag = 0xFFFFFFFFu;
// The writer stops handing out indices here, which keeps every back-reference below newClassTag.
constexpr std::uint32_t maxClassIndex = 0x7FFFFFFFu;
// Checked on both writing and reading, so a loaded name never allocates more than 64 bytes before
// its bytes are read.
constexpr std::uint32_t maxNameLength = 64;
// Our classes nest three deep; anything far deeper is a hostile archive
// trying to exhaust the stack.
constexpr int maxDepth = 64;

} // namespace

// ---- CMemoryArchiveStream

CMemoryArchiveStream::CMemoryArchiveStream(std::vector<std::uint8_t> bytes)
    : bytes(std::move(bytes))
{
}

std::size_t CMemoryArchiveStream::Read(void* buffer, std::size_t size)
{
    // The count is capped by what is left, so position never passes the end. For example, with 10
    // bytes at position 8 a request for 4 gets 2, and GetBytes turns the short count into
    // endOfFile.
    const std::size_t n = std::min(size, bytes.size() - position);
    if (n > 0)
        std::memcpy(buffer, bytes.data() + position, n);
    position += n;
    return n;
}

bool CMemoryArchiveStream::Write(const void* data, std::size_t size)
{
    const auto* p = static_cast<const std::uint8_t*>(data);
    // Writes always append and leave position alone. A failed growth surfaces as the vector's
    // exception rather than a false return.
    bytes.insert(bytes.end(), p, p + size);
    return true;
}

// ---- CFileArchiveStream

CFileArchiveStream::CFileArchiveStream(const std::filesystem::path& path, OpenMode mode)
    : owned(true)
{
    if (mode == OpenMode::write) {
        // Writing truncates the file, and size stays unknown.
        file = std::fopen(path.c_str(), "wb");
        return;
    }
    // Only a regular file: a FIFO would block the open, a device might never end.
    Failure ignored;
    // The failure detail is dropped; callers learn of a failed open through IsOpen.
    file = OpenRegularFile(path.c_str(), &ignored);
    if (file)
        MeasureSize();
}

CFileArchiveStream::CFileArchiveStream(std::FILE* file) : file(file)
{
    // A borrowed stream keeps owned false, so the destructor leaves it open; its size is measured
    // from wherever it currently stands.
    if (file)
        MeasureSize();
}

CFileArchiveStream::~CFileArchiveStream()
{
    if (file && owned)
        std::fclose(file);
}

void CFileArchiveStream::MeasureSize()
{
    // Only a regular file has a size worth trusting; pipes stay unknown.
    struct stat info;
    // Pipes, devices, a failed fstat and, below, a failed ftell or an offset past the end all
    // leave size unknown, so Remaining reports unknownSize.
    if (fstat(fileno(file), &info) != 0 || !S_ISREG(info.st_mode))
        return;
    const long at = std::ftell(file);
    if (at < 0 || static_cast<std::uint64_t>(at) > static_cast<std::uint64_t>(info.st_size))
        return;
    size = static_cast<std::uint64_t>(info.st_size);
    // Counting starts at the current offset. For example, a 100-byte file positioned at 40 gives
    // Remaining 60.
    position = static_cast<std::uint64_t>(at);
}

std::size_t CFileArchiveStream::Read(void* buffer, std::size_t n)
{
    if (!file)
        return 0;
    const std::size_t got = std::fread(buffer, 1, n, file);
    // Position advances only by what fread delivered, so Remaining stays in step with the file.
    position += got;
    return got;
}

bool CFileArchiveStream::Write(const void* data, std::size_t n)
{
    return file && std::fwrite(data, 1, n, file) == n;
}

std::uint64_t CFileArchiveStream::Remaining() const
{
    if (!file)
        return 0;
    if (size == unknownSize)
        return unknownSize;
    // Reads past the measured size give 0 here instead of a wrapped huge count.
    return size > position ? size - position : 0;
}

bool CFileArchiveStream::Flush()
{
    return file && std::fflush(file) == 0;
}

// ---- CArchive

CArchive::CArchive(CArchiveStream& stream, Mode mode) : stream(stream), mode(mode) {}

void CArchive::RequireStoring() const
{
    if (!IsStoring())
        throw CArchiveException(CArchiveException::readOnly);
}

void CArchive::RequireLoading() const
{
    if (!IsLoading())
        throw CArchiveException(CArchiveException::writeOnly);
}

void CArchive::PutBytes(const void* data, std::size_t size)
{
    RequireStoring();
    // The mode is checked before anything is written. Zero-length writes never reach the stream,
    // so they cannot fail.
    if (size > 0 && !stream.Write(data, size))
        throw CArchiveException(CArchiveException::writeFailed);
}

void CArchive::GetBytes(void* buffer, std::size_t size)
{
    RequireLoading();
    // A short read throws, but the bytes it did take stay consumed from the stream.
    if (size > 0 && stream.Read(buffer, size) != size)
        throw CArchiveException(CArchiveException::endOfFile);
}

CArchive& CArchive::operator<<(std::int32_t value)
{
    // Signed values travel as their two's-complement bit pattern, so -1 is stored as FF FF FF FF.
    return *this << static_cast<std::uint32_t>(value);
}

CArchive& CArchive::operator<<(std::uint32_t value)
{
    std::uint8_t bytes[4];
    WriteLittleEndianUInt32(bytes, value);
    PutBytes(bytes, 4);
    return *this;
}

CArchive& CArchive::operator<<(float value)
{
    std::uint32_t bits;
    // The float's bits are copied unchanged, so 1.0f (0x3F800000) becomes the bytes 00 00 80 3F.
    std::memcpy(&bits, &value, 4);
    return *this << bits;
}

CArchive& CArchive::operator<<(double value)
{
    std::uint64_t bits;
    std::memcpy(&bits, &value, 8);
    std::uint8_t bytes[8];
    WriteLittleEndianUInt64(bytes, bits);
    PutBytes(bytes, 8);
    return *this;
}

CArchive& CArchive::operator>>(std::int32_t& value)
{
    std::uint32_t bits;
    *this >> bits;
    value = static_cast<std::int32_t>(bits);
    return *this;
}

CArchive& CArchive::operator>>(std::uint32_t& value)
{
    std::uint8_t bytes[4];
    GetBytes(bytes, 4);
    value = ReadLittleEndianUInt32(bytes);
    return *this;
}

CArchive& CArchive::operator>>(float& value)
{
    std::uint32_t bits;
    *this >> bits;
    std::memcpy(&value, &bits, 4);
    return *this;
}

CArchive& CArchive::operator>>(double& value)
{
    std::uint8_t bytes[8];
    GetBytes(bytes, 8);
    const std::uint64_t bits = ReadLittleEndianUInt64(bytes);
    std::memcpy(&value, &bits, 8);
    return *this;
}

void CArchive::Write(const void* data, std::size_t size)
{
    PutBytes(data, size);
}

void CArchive::Read(void* buffer, std::size_t size)
{
    GetBytes(buffer, size);
}

// Big arrays go through a chunk buffer rather than one stream call per value.
void CArchive::PutWords(const void* values, std::size_t n)
{
    RequireStoring();
    // 4096 bytes hold 1024 words. For example, 2500 values go out in three stream calls of 1024,
    // 1024 and 452 words.
    std::uint8_t chunk[4096];
    const auto* in = static_cast<const std::uint8_t*>(values);
    while (n > 0) {
        const std::size_t words = std::min(n, sizeof chunk / 4);
        for (std::size_t i = 0; i < words; ++i) {
            std::uint32_t word;
            // memcpy reads each word whatever the source element's type or alignment.
            std::memcpy(&word, in + 4 * i, 4);
            WriteLittleEndianUInt32(chunk + 4 * i, word);
        }
        PutBytes(chunk, 4 * words);
        in += 4 * words;
        n -= words;
    }
}

void CArchive::GetWords(void* values, std::size_t n)
{
    RequireLoading();
    std::uint8_t chunk[4096];
    auto* out = static_cast<std::uint8_t*>(values);
    while (n > 0) {
        const std::size_t words = std::min(n, sizeof chunk / 4);
        // When a chunk falls short, endOfFile is thrown with the earlier chunks already stored in
        // values.
        GetBytes(chunk, 4 * words);
        for (std::size_t i = 0; i < words; ++i) {
            const std::uint32_t word = ReadLittleEndianUInt32(chunk + 4 * i);
            std::memcpy(out + 4 * i, &word, 4);
        }
        out += 4 * words;
        n -= words;
    }
}

void CArchive::WriteArray(const std::int32_t* values, std::size_t n)
{
    PutWords(values, n);
}

void CArchive::WriteArray(const float* values, std::size_t n)
{
    PutWords(values, n);
}

void CArchive::ReadArray(std::int32_t* values, std::size_t n)
{
    GetWords(values, n);
}

void CArchive::ReadArray(float* values, std::size_t n)
{
    GetWords(values, n);
}

void CArchive::EnsureAvailable(std::uint64_t bytes) const
{
    RequireLoading();
    // This only checks and consumes nothing.
    const std::uint64_t remaining = stream.Remaining();
    // Without a size, a bound per request keeps a hostile count from
    // allocating without limit.
    const std::uint64_t limit =
        remaining == CArchiveStream::unknownSize ? unknownSizeLimit : remaining;
    // For example, 12 bytes announced with 10 left throws. So does a 100 MiB request on a pipe,
    // which is held to the 64 MiB limit.
    if (limit < bytes)
        throw CArchiveException(CArchiveException::endOfFile,
                                std::to_string(bytes) + " bytes announced, fewer left");
}

void CArchive::Flush()
{
    // Flushing a loading archive does nothing.
    if (IsStoring() && !stream.Flush())
        throw CArchiveException(CArchiveException::writeFailed);
}

void CArchive::WriteObject(const CObject* object)
{
    RequireStoring();
    if (!object) {
        *this << nullTag;
        return;
    }
    const CRuntimeClass* runtimeClass = object->GetRuntimeClass();
    auto seen = storedClasses.find(runtimeClass);
    // A class met before costs one word: writing objects of classes A, B, A gives the tags
    // FFFFFFFF, FFFFFFFF and then 1.
    if (seen != storedClasses.end()) {
        *this << seen->second;
    } else {
        const std::size_t length = std::strlen(runtimeClass->className);
        // A class without a creator is refused here, since a reader could not rebuild it.
        if (length == 0 || length > maxNameLength || !runtimeClass->createObject)
            throw CArchiveException(CArchiveException::badClass, runtimeClass->className);
        if (storedClasses.size() >= maxClassIndex)
            throw CArchiveException(CArchiveException::badIndex);
        *this << newClassTag << runtimeClass->SchemaNumber() << static_cast<std::uint32_t>(length);
        PutBytes(runtimeClass->className, length);
        // The index is recorded before Serialize runs, so nested objects of the same class already
        // get the back-reference. The reader numbers classes in the same order.
        storedClasses.emplace(runtimeClass, static_cast<std::uint32_t>(storedClasses.size() + 1));
    }
    // The cast is needed because Serialize is not const. A storing archive only reads the object.
    const_cast<CObject*>(object)->Serialize(*this);
}

const CRuntimeClass* CArchive::ReadClassTag()
{
    std::uint32_t tag;
    *this >> tag;
    if (tag == nullTag)
        return nullptr;
    if (tag != newClassTag) {
        // Valid references run from 1 to the number of classes loaded so far; anything larger,
        // however large, is badIndex.
        if (tag > loadedClasses.size())
            throw CArchiveException(CArchiveException::badIndex,
                                    "class reference " + std::to_string(tag));
        return loadedClasses[tag - 1];
    }
    std::uint32_t schema;
    std::uint32_t length;
    *this >> schema >> length;
    if (length == 0 || length > maxNameLength)
        throw CArchiveException(CArchiveException::badClass, "class name length");
    std::string name(length, '\0');
    GetBytes(name.data(), length);
    const CRuntimeClass* runtimeClass = CRuntimeClass::FromName(name);
    if (!runtimeClass || !runtimeClass->createObject)
        throw CArchiveException(CArchiveException::badClass, name);
    // The comparison is exact: a stored schema must equal the registered one, whether or not the
    // class is versionable.
    if (schema != runtimeClass->SchemaNumber())
        throw CArchiveException(CArchiveException::badSchema,
                                name + " schema " + std::to_string(schema));
    // A class is introduced once; a second introduction cannot come from our writer.
    if (std::find(loadedClasses.begin(), loadedClasses.end(), runtimeClass) != loadedClasses.end())
        throw CArchiveException(CArchiveException::badClass, name + " introduced twice");
    // The class joins the list before its object is serialized, matching the writer's numbering of
    // nested objects.
    loadedClasses.push_back(runtimeClass);
    return runtimeClass;
}

CObject* CArchive::ReadObject(const CRuntimeClass* expected)
{
    RequireLoading();
    const CRuntimeClass* runtimeClass = ReadClassTag();
    if (!runtimeClass)
        return nullptr;
    // A null expected accepts any class. The tag has already been consumed when this check throws.
    if (expected && !runtimeClass->IsDerivedFrom(expected))
        throw CArchiveException(CArchiveException::badClass, std::string(runtimeClass->className) +
                                                                 " where " + expected->className +
                                                                 " belongs");
    // The depth is checked before creation, so overly deep input is refused before any allocation.
    if (depth >= maxDepth)
        throw CArchiveException(CArchiveException::badData, "objects nested too deep");
    std::unique_ptr<CObject> object(runtimeClass->CreateObject());
    if (!object)
        throw CArchiveException(CArchiveException::badClass, runtimeClass->className);
    ++depth;
    try {
        object->Serialize(*this);
    } catch (...) {
        --depth;
        throw;
    }
    --depth;
    // Ownership passes to the caller.
    return object.release();
}
