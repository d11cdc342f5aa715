#include "platform/ProfileStore.h"

#include "platform/sys/UserDirectories.h"

#include <wx/fileconf.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/strconv.h>

#include "platform/sys/RegularFile.h"
#include "platform/sys/ReplacingFile.h"

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{

// Far beyond any real settings file; anything larger is not ours and is not slurped.
constexpr off_t kMaxFileSize = 4 * 1024 * 1024;

// Bytes that are not UTF-8 (a path written by another tool, a damaged file) map to private-use
// characters and back, so rewriting the file never changes them.
const wxMBConvUTF8& FileEncoding()
{
    static const wxMBConvUTF8 conv(wxMBConvUTF8::MAP_INVALID_UTF8_TO_PUA);
    return conv;
}

class FileDescriptor
{
  public:
    explicit FileDescriptor(int fd = -1) : fd(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
    int Get() const { return fd; }
    int Release()
    {
        int released = fd;
        fd = -1;
        return released;
    }

  private:
    int fd;
};

bool IsValidName(std::string_view name)
{
    // A slash would address a nested group instead of a plain value.
    return !name.empty() && name.find('/') == std::string_view::npos;
}

wxString FromFileText(std::string_view text)
{
    return wxString(text.data(), FileEncoding(), text.size());
}

wxString KeyPath(std::string_view section, std::string_view entry)
{
    return "/" + FromFileText(section) + "/" + FromFileText(entry);
}

std::optional<std::int32_t> ParseInt32(std::string_view text)
{
    // Decimal only, as written; both "-100" and "4294967196" name the same 32-bit pattern.
    if (text.empty())
        return std::nullopt;
    const bool negative = text.front() == '-';
    std::string_view digits = negative ? text.substr(1) : text;
    if (digits.empty() || digits.size() > 11)
        return std::nullopt;
    std::int64_t magnitude = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return std::nullopt;
        magnitude = magnitude * 10 + (c - '0');
    }
    const std::int64_t value = negative ? -magnitude : magnitude;
    if (value < INT32_MIN || value > static_cast<std::int64_t>(UINT32_MAX))
        return std::nullopt;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value & 0xFFFFFFFF));
}

// What a settings file of ours may hold. Every line costs wxFileConfig time and memory on each
// read; a store of ours has a few dozen.
struct TextLimits {
    std::size_t lines;
    std::size_t bytes;
};
// What is read, and what is written: well apart, so that no write can make a store that the
// next read refuses and a store that a write was refused for still reads.
constexpr TextLimits kReadLimits = {10000, kMaxFileSize};
constexpr TextLimits kWriteLimits = {5000, kMaxFileSize / 4};
// wxFileConfig nests one group per path component and recurses through them.
constexpr std::size_t kMaxGroupDepth = 64;

// Why a text is not taken for a settings file, or nothing.
const char* RefusalOf(std::string_view bytes, const TextLimits& limits)
{
    if (bytes.size() > limits.bytes)
        return "too large for a settings file";
    // wxFileConfig would read the text only up to it, and the next write would drop the rest.
    if (bytes.find('\0') != std::string_view::npos)
        return "a NUL byte, which no settings text holds";
    std::size_t lines = 1;
    std::size_t depth = 0;
    bool lineStart = true;
    bool inHeader = false;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\n' || c == '\r') {
            // CR LF is one line break, as wxFileConfig counts it.
            if (c == '\n' || i + 1 >= bytes.size() || bytes[i + 1] != '\n')
                ++lines;
            lineStart = true;
            inHeader = false;
            depth = 0;
            continue;
        }
        if (lineStart) {
            if (c == ' ' || c == '\t' || c == '\v' || c == '\f')
                continue;
            lineStart = false;
            inHeader = c == '[';
        } else if (inHeader && c == '/' && ++depth > kMaxGroupDepth) {
            return "sections nested too deep for a settings file";
        }
    }
    if (lines > limits.lines)
        return "too many lines for a settings file";
    return nullptr;
}

// wxFileConfig reports what it cannot make sense of (a section named twice, among others) by
// assertions, which would print to standard error. While it works they are counted instead, and
// a store that drew one is not ours to read or rewrite; the reason says as much.
class WxComplaints
{
  public:
    WxComplaints() : previous(wxSetAssertHandler(&Count)) { count = 0; }
    WxComplaints(const WxComplaints&) = delete;
    WxComplaints& operator=(const WxComplaints&) = delete;
    ~WxComplaints() { wxSetAssertHandler(previous); }

    bool Any() const { return count > 0; }

  private:
    static void Count(const wxString&, int, const wxString&, const wxString&, const wxString&)
    {
        ++count;
    }

    static inline std::size_t count = 0;
    wxLogNull quiet;
    wxAssertHandler_t previous;
};

constexpr const char* kMalformedText = "malformed settings text (a section named twice?)";

std::unique_ptr<wxFileConfig> ParseConfig(std::vector<char> bytes, const std::string& name,
                                          Failure* failure)
{
    if (const char* refusal =
            RefusalOf(std::string_view(bytes.data(), bytes.size()), kReadLimits)) {
        Fail(failure, "read", name, refusal);
        return nullptr;
    }
    // The stream reader converts one byte past the data; a terminating NUL keeps that byte out
    // of the parsed text.
    bytes.push_back('\0');
    wxMemoryInputStream stream(bytes.data(), bytes.size());
    const WxComplaints complaints;
    auto config = std::make_unique<wxFileConfig>(stream, FileEncoding());
    if (complaints.Any()) {
        Fail(failure, "read", name, kMalformedText);
        return nullptr;
    }
    return config;
}

enum class ReadStatus { Ok, Missing, Unreadable };

ReadStatus ReadFileBytes(const std::filesystem::path& file, std::vector<char>& bytes,
                         Failure* failure)
{
    bytes.clear();
    // Only a regular file, opened without blocking: a FIFO named as the store cannot hang us.
    Failure opening;
    FileDescriptor fd(OpenRegularFileDescriptor(file.c_str(), &opening));
    if (fd.Get() < 0) {
        if (opening.errorNumber == ENOENT || opening.errorNumber == ENOTDIR)
            return ReadStatus::Missing;
        if (failure)
            *failure = opening;
        return ReadStatus::Unreadable;
    }
    struct stat info {
    };
    if (::fstat(fd.Get(), &info) != 0) {
        FailWithErrno(failure, "read", file.string(), errno);
        return ReadStatus::Unreadable;
    }
    if (info.st_size > kMaxFileSize) {
        Fail(failure, "read", file.string(), "too large for a settings file");
        return ReadStatus::Unreadable;
    }
    bytes.resize(static_cast<std::size_t>(info.st_size));
    std::size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd.Get(), bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            FailWithErrno(failure, "read", file.string(), errno);
            return ReadStatus::Unreadable;
        }
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    bytes.resize(got);
    return ReadStatus::Ok;
}

// Creates the missing directories of a path, each for the user only.
bool MakeDirectories(const std::filesystem::path& dir)
{
    if (dir.empty())
        return true;
    struct stat info {
    };
    if (::stat(dir.c_str(), &info) == 0) {
        if (!S_ISDIR(info.st_mode))
            errno = ENOTDIR;
        return S_ISDIR(info.st_mode);
    }
    if (dir.has_parent_path() && dir.parent_path() != dir && !MakeDirectories(dir.parent_path()))
        return false;
    return ::mkdir(dir.c_str(), 0700) == 0 || errno == EEXIST;
}

// A folder that only this user can change: a link into it names a file of the user's own.
bool IsOwnFolder(const std::filesystem::path& dir)
{
    struct stat info {
    };
    return ::stat(dir.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() &&
           (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// The file a write replaces: the store, or the file its link names when that lies in a folder
// of the user's own. A link elsewhere (or a loop) is left alone, and so is a store that is
// read-only: the user made it so.
bool ResolveWriteTarget(const std::filesystem::path& file, std::filesystem::path& target,
                        Failure* failure)
{
    constexpr int kMaxLinks = 40;
    target = file;
    struct stat info {
    };
    int links = 0;
    while (::lstat(target.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
        std::error_code error;
        const std::filesystem::path next = std::filesystem::read_symlink(target, error);
        if (error || ++links > kMaxLinks)
            return Fail(failure, "write", file.string(), "a link that cannot be followed");
        target = next.is_absolute() ? next : target.parent_path() / next;
    }
    if (links > 0) {
        std::error_code error;
        const std::filesystem::path dir = std::filesystem::canonical(target.parent_path(), error);
        if (error || !IsOwnFolder(dir))
            return Fail(failure, "write", file.string(),
                        "a link to " + target.string() +
                            ", outside the user's own folders: it is left as it is");
        target = dir / target.filename();
    }
    if (::stat(target.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
        (info.st_mode & S_IWUSR) == 0)
        return Fail(failure, "write", file.string(), "the file is read-only");
    return true;
}

} // namespace

ProfileStore::Snapshot::Snapshot() = default;
ProfileStore::Snapshot::Snapshot(Snapshot&&) noexcept = default;
ProfileStore::Snapshot& ProfileStore::Snapshot::operator=(Snapshot&&) noexcept = default;
ProfileStore::Snapshot::~Snapshot() = default;

std::optional<std::string> ProfileStore::Snapshot::ReadString(std::string_view section,
                                                              std::string_view entry) const
{
    if (!config || !IsValidName(section) || !IsValidName(entry))
        return std::nullopt;
    wxString value;
    const WxComplaints quiet;
    if (!config->Read(KeyPath(section, entry), &value))
        return std::nullopt;
    const wxCharBuffer text = value.mb_str(FileEncoding());
    return std::string(text.data(), text.length());
}

std::optional<std::int32_t> ProfileStore::Snapshot::ReadInt(std::string_view section,
                                                            std::string_view entry) const
{
    const std::optional<std::string> text = ReadString(section, entry);
    if (!text)
        return std::nullopt;
    return ParseInt32(*text);
}

std::filesystem::path ProfileStore::DefaultPath()
{
    const char* explicitFile = std::getenv("TRIGLANCE_CONFIG");
    if (explicitFile != nullptr && *explicitFile != '\0')
        return explicitFile;
    const std::filesystem::path base = XdgBaseDirectory("XDG_CONFIG_HOME", ".config");
    if (base.empty())
        return {};
    return base / "Orvane" / "Triglance.conf";
}

ProfileStore::ProfileStore(std::filesystem::path file) : file(std::move(file)) {}

std::optional<ProfileStore::Snapshot> ProfileStore::Read(Failure* failure) const
{
    if (file.empty()) {
        Fail(failure, "read", "the settings", "no home directory to keep them in");
        return std::nullopt;
    }
    std::vector<char> bytes;
    Snapshot snapshot;
    switch (ReadFileBytes(file, bytes, failure)) {
    case ReadStatus::Unreadable:
        return std::nullopt;
    case ReadStatus::Missing:
        return snapshot;
    case ReadStatus::Ok:
        break;
    }
    snapshot.config = ParseConfig(std::move(bytes), file.string(), failure);
    if (!snapshot.config)
        return std::nullopt;
    return snapshot;
}

int ProfileStore::GetProfileInt(std::string_view section, std::string_view entry,
                                int defaultValue) const
{
    const std::optional<Snapshot> snapshot = Read();
    if (!snapshot)
        return defaultValue;
    return snapshot->ReadInt(section, entry).value_or(defaultValue);
}

std::string ProfileStore::GetProfileString(std::string_view section, std::string_view entry,
                                           std::string_view defaultValue) const
{
    const std::optional<Snapshot> snapshot = Read();
    if (!snapshot)
        return std::string(defaultValue);
    return snapshot->ReadString(section, entry).value_or(std::string(defaultValue));
}

bool ProfileStore::WriteProfileInt(std::string_view section, std::string_view entry, int value,
                                   Failure* failure) const
{
    return WriteValue(section, entry, std::to_string(value), failure);
}

bool ProfileStore::WriteProfileString(std::string_view section, std::string_view entry,
                                      std::string_view value, Failure* failure) const
{
    return WriteValue(section, entry, value, failure);
}

bool ProfileStore::WriteValue(std::string_view section, std::string_view entry,
                              std::string_view text, Failure* failure) const
{
    const std::string name = file.string();
    if (file.empty() || !file.has_filename())
        return Fail(failure, "write", "the settings", "no home directory to keep them in");
    if (!IsValidName(section) || !IsValidName(entry))
        return Fail(failure, "write", name, "a section or value name that is empty or has a /");
    std::filesystem::path target;
    if (!ResolveWriteTarget(file, target, failure))
        return false;
    const std::filesystem::path dir = file.parent_path().empty() ? "." : file.parent_path();
    if (!MakeDirectories(dir))
        return FailWithErrno(failure, "write", name, errno);
    FileDescriptor dirFd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dirFd.Get() < 0)
        return FailWithErrno(failure, "write", name, errno);
    // Another instance writing at the same moment must not drop this value or its own.
    while (::flock(dirFd.Get(), LOCK_EX) != 0) {
        if (errno != EINTR)
            return FailWithErrno(failure, "write", name, errno);
    }

    std::vector<char> bytes;
    // Replacing a file we cannot read would throw away every value in it.
    if (ReadFileBytes(file, bytes, failure) == ReadStatus::Unreadable)
        return false;
    const std::unique_ptr<wxFileConfig> config = ParseConfig(std::move(bytes), name, failure);
    if (!config)
        return false;
    wxMemoryOutputStream out;
    {
        const WxComplaints quiet;
        if (!config->Write(KeyPath(section, entry), FromFileText(text)) ||
            !config->Save(out, FileEncoding()))
            return Fail(failure, "write", name, "the settings text could not be formatted");
    }
    std::string content(out.GetLength(), '\0');
    out.CopyTo(content.data(), content.size());
    // Never a text that the next read would refuse: the store would be lost with everything
    // in it.
    if (const char* refusal = RefusalOf(content, kWriteLimits))
        return Fail(failure, "write", name,
                    std::string(refusal) + " (the store is left as it was)");
    // The store is at every moment either the old file or the new one, never a part of either;
    // a new one is for the user only, an existing one keeps its permissions.
    return ReplaceFileContent(target, content.data(), content.size(), 0600, failure);
}

bool ProfileStore::CanWrite(Failure* failure) const
{
    if (file.empty() || !file.has_filename())
        return Fail(failure, "write", "the settings", "no home directory to keep them in");
    std::filesystem::path target;
    return ResolveWriteTarget(file, target, failure);
}
