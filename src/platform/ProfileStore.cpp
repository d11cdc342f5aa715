#include "platform/ProfileStore.h"

#include "platform/sys/UserDirectories.h"

#include <wx/fileconf.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/strconv.h>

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

std::unique_ptr<wxFileConfig> ParseConfig(std::vector<char> bytes)
{
    // The stream reader converts one byte past the data; a terminating NUL keeps that byte out
    // of the parsed text.
    bytes.push_back('\0');
    wxMemoryInputStream stream(bytes.data(), bytes.size());
    wxLogNull quiet;
    return std::make_unique<wxFileConfig>(stream, FileEncoding());
}

enum class ReadStatus { Ok, Missing, Unreadable };

ReadStatus ReadFileBytes(const std::filesystem::path& file, std::vector<char>& bytes)
{
    bytes.clear();
    // Non-blocking so that a FIFO named as the store cannot hang the program.
    FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (fd.Get() < 0)
        return (errno == ENOENT || errno == ENOTDIR) ? ReadStatus::Missing : ReadStatus::Unreadable;
    struct stat info {
    };
    if (::fstat(fd.Get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > kMaxFileSize)
        return ReadStatus::Unreadable;
    bytes.resize(static_cast<std::size_t>(info.st_size));
    std::size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd.Get(), bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return ReadStatus::Unreadable;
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
    if (::stat(dir.c_str(), &info) == 0)
        return S_ISDIR(info.st_mode);
    if (dir.has_parent_path() && dir.parent_path() != dir && !MakeDirectories(dir.parent_path()))
        return false;
    return ::mkdir(dir.c_str(), 0700) == 0 || errno == EEXIST;
}

bool WriteAll(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Writes the whole content beside the file and renames it over the old one, so the store is at
// every moment either the old file or the new one, never a part of either.
bool ReplaceFile(int dirFd, const std::filesystem::path& file, const std::string& content,
                 mode_t mode)
{
    std::string tempLeaf = ".";
    tempLeaf += file.filename().string();
    tempLeaf += ".XXXXXX";
    std::string tempName = file.parent_path() / tempLeaf;
    int rawFd = ::mkostemp(tempName.data(), O_CLOEXEC);
    if (rawFd < 0)
        return false;
    FileDescriptor temp(rawFd);
    bool ok = ::fchmod(temp.Get(), mode) == 0 &&
              WriteAll(temp.Get(), content.data(), content.size()) && ::fsync(temp.Get()) == 0;
    // close() can be the first to report a full disk.
    ok = (::close(temp.Release()) == 0) && ok;
    if (ok)
        ok = ::rename(tempName.c_str(), file.c_str()) == 0;
    if (!ok) {
        ::unlink(tempName.c_str());
        return false;
    }
    // The rename itself is durable only once the directory is.
    ::fsync(dirFd);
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
    wxLogNull quiet;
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

std::optional<ProfileStore::Snapshot> ProfileStore::Read() const
{
    if (file.empty())
        return std::nullopt;
    std::vector<char> bytes;
    Snapshot snapshot;
    switch (ReadFileBytes(file, bytes)) {
    case ReadStatus::Unreadable:
        return std::nullopt;
    case ReadStatus::Missing:
        return snapshot;
    case ReadStatus::Ok:
        break;
    }
    snapshot.config = ParseConfig(std::move(bytes));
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

bool ProfileStore::WriteProfileInt(std::string_view section, std::string_view entry,
                                   int value) const
{
    return WriteValue(section, entry, std::to_string(value));
}

bool ProfileStore::WriteProfileString(std::string_view section, std::string_view entry,
                                      std::string_view value) const
{
    return WriteValue(section, entry, value);
}

bool ProfileStore::WriteValue(std::string_view section, std::string_view entry,
                              std::string_view text) const
{
    if (file.empty() || !file.has_filename() || !IsValidName(section) || !IsValidName(entry))
        return false;
    const std::filesystem::path dir = file.parent_path().empty() ? "." : file.parent_path();
    if (!MakeDirectories(dir))
        return false;
    FileDescriptor dirFd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dirFd.Get() < 0)
        return false;
    // Another instance writing at the same moment must not drop this value or its own.
    while (::flock(dirFd.Get(), LOCK_EX) != 0) {
        if (errno != EINTR)
            return false;
    }

    std::vector<char> bytes;
    mode_t mode = 0600;
    switch (ReadFileBytes(file, bytes)) {
    case ReadStatus::Unreadable:
        // Replacing a file we cannot read would throw away every value in it.
        return false;
    case ReadStatus::Missing:
        bytes.clear();
        break;
    case ReadStatus::Ok: {
        struct stat info {
        };
        if (::stat(file.c_str(), &info) == 0)
            mode = info.st_mode & 07777;
        break;
    }
    }
    std::unique_ptr<wxFileConfig> config = ParseConfig(std::move(bytes));
    wxMemoryOutputStream out;
    {
        wxLogNull quiet;
        if (!config->Write(KeyPath(section, entry), FromFileText(text)) ||
            !config->Save(out, FileEncoding()))
            return false;
    }
    std::string content(out.GetLength(), '\0');
    out.CopyTo(content.data(), content.size());
    return ReplaceFile(dirFd.Get(), file, content, mode);
}
