// A folder of the user's data that desktop files are written into, opened once and checked,
// then used by descriptor: a name in it is read without following a link, replaced only by
// renaming a new file over it, and removed as the entry it is. A folder that another user may
// change is refused (unless it is sticky, where nobody else can replace what is ours): a link
// planted there could otherwise make the registration write wherever its target is.
#pragma once

#include <optional>
#include <string>
#include <sys/types.h>

class DesktopDataFolder
{
  public:
    // The folder at path, a link the user gave followed, made with its missing parents (mode
    // 0700) when create. Empty, with the reason, when it is missing or refused.
    static std::optional<DesktopDataFolder> Open(const std::string& path, bool create,
                                                 std::string* reason);

    ~DesktopDataFolder();
    DesktopDataFolder(DesktopDataFolder&& other) noexcept;
    DesktopDataFolder& operator=(DesktopDataFolder&& other) noexcept;
    DesktopDataFolder(const DesktopDataFolder&) = delete;
    DesktopDataFolder& operator=(const DesktopDataFolder&) = delete;

    // The folder relative below this one ("a/b"), each step checked as Open checks and made
    // when missing and create. A step that is a link is followed only when the link is the
    // user's own.
    std::optional<DesktopDataFolder> Descend(const std::string& relative, bool create,
                                             std::string* reason) const;

    // Whether name is a regular file, not a link, holding line as one of its lines (any
    // regular file when line is empty).
    bool HoldsLine(const std::string& name, const std::string& line) const;

    // Puts a file of these bytes (mode 0644) in name's place by renaming it over whatever is
    // there; a link there is replaced only in a folder that is the user's own. False, with
    // the reason, and name as it was, on failure.
    bool Replace(const std::string& name, const std::string& bytes, std::string* reason) const;

    // Removes name, a link itself rather than what it names. False with the reason on
    // failure; *removed says whether there was anything.
    bool Remove(const std::string& name, bool* removed, std::string* reason) const;

    const std::string& Path() const { return m_strPath; }

  private:
    DesktopDataFolder(int fd, std::string path, uid_t owner);

    int m_nFd = -1;
    std::string m_strPath;
    uid_t m_owner = 0;
};
