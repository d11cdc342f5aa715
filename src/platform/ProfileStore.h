// The per-user settings file: INI sections of named values, read afresh on every call and
// rewritten whole and atomically on every write. A ProfileStore only names the file; nothing
// of its content is cached, so several store objects (or processes) on one file agree.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/sys/Failure.h"

class wxFileConfig;

class ProfileStore
{
  public:
    // One look at the file's content, taken when the store was read.
    class Snapshot
    {
      public:
        Snapshot();
        Snapshot(Snapshot&&) noexcept;
        Snapshot& operator=(Snapshot&&) noexcept;
        ~Snapshot();

        // The value as a 32-bit pattern; missing, or not a decimal number that fits in 32 bits
        // (signed or unsigned), gives nothing.
        std::optional<std::int32_t> ReadInt(std::string_view section, std::string_view entry) const;
        std::optional<std::string> ReadString(std::string_view section,
                                              std::string_view entry) const;

      private:
        friend class ProfileStore;
        std::unique_ptr<wxFileConfig> config;
    };

    // $TRIGLANCE_CONFIG, else $XDG_CONFIG_HOME/Orvane/Triglance.conf, else
    // ~/.config/Orvane/Triglance.conf; empty when no home can be found.
    static std::filesystem::path DefaultPath();

    explicit ProfileStore(std::filesystem::path file = DefaultPath());

    const std::filesystem::path& File() const { return file; }

    // A missing file reads as an empty store; nothing means the file is there but cannot be
    // read (no permission, not a regular file, absurdly large, or text that is not a settings
    // file of ours: sections nested absurdly deep, far too many lines, a section named twice),
    // with the reason in *failure when given.
    std::optional<Snapshot> Read(Failure* failure = nullptr) const;

    // Profile functions: any failure gives the default.
    int GetProfileInt(std::string_view section, std::string_view entry, int defaultValue) const;
    std::string GetProfileString(std::string_view section, std::string_view entry,
                                 std::string_view defaultValue) const;

    // Each write re-reads the file, changes one value and replaces the file atomically; on
    // failure the file is left exactly as it was and false is returned, with the reason in
    // *failure when given. A store that cannot be read is never replaced, nor is one that is
    // read-only, nor a link that points outside the user's own folders (a link into them is
    // written through). A write that would make the store too long or large for a read is
    // refused.
    bool WriteProfileInt(std::string_view section, std::string_view entry, int value,
                         Failure* failure = nullptr) const;
    bool WriteProfileString(std::string_view section, std::string_view entry,
                            std::string_view value, Failure* failure = nullptr) const;

    // Whether writes are taken at all (the store is not read-only, not a link elsewhere);
    // false with why in *failure when given.
    bool CanWrite(Failure* failure = nullptr) const;

  private:
    bool WriteValue(std::string_view section, std::string_view entry, std::string_view text,
                    Failure* failure) const;

    std::filesystem::path file;
};
