// Builds expected archive bytes by hand, little-endian, with the class tags
// of our archive layout, so tests state layouts independently of the writer.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

class ArchiveBytes
{
  public:
    ArchiveBytes& Word(std::uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
        return *this;
    }
    ArchiveBytes& Int(std::int32_t value) { return Word(static_cast<std::uint32_t>(value)); }
    ArchiveBytes& Words(std::initializer_list<std::uint32_t> values)
    {
        for (std::uint32_t value : values)
            Word(value);
        return *this;
    }
    ArchiveBytes& Ints(std::initializer_list<std::int32_t> values)
    {
        for (std::int32_t value : values)
            Int(value);
        return *this;
    }
    ArchiveBytes& Text(const std::string& text)
    {
        bytes.insert(bytes.end(), text.begin(), text.end());
        return *this;
    }
    // The tag of a class new to the archive.
    ArchiveBytes& NewClass(const std::string& name, std::uint32_t schema = 1)
    {
        return Word(0xFFFFFFFFu)
            .Word(schema)
            .Word(static_cast<std::uint32_t>(name.size()))
            .Text(name);
    }
    // The tag of the index-th class (1-based) seen in the archive.
    ArchiveBytes& ClassRef(std::uint32_t index) { return Word(index); }
    ArchiveBytes& Null() { return Word(0); }

    std::vector<std::uint8_t> bytes;
};

// IEEE-754 single-precision bit patterns used as independent expectations.
namespace floatbits
{
constexpr std::uint32_t zero = 0x00000000u;
constexpr std::uint32_t half = 0x3F000000u;
constexpr std::uint32_t one = 0x3F800000u;
constexpr std::uint32_t two = 0x40000000u;
constexpr std::uint32_t three = 0x40400000u;
constexpr std::uint32_t minusOne = 0xBF800000u;
} // namespace floatbits
