/*
 * Lists a folder's .stl files in natural order and steps from one file to a neighbour with
 * wrap-around. NaturalLess compares digit runs as numbers and other characters without case;
 * StlFilesInFolder sorts by it, and NeighbourStlFile finds the current name in that order with
 * lower_bound before stepping.
 */
#include "app/FolderNeighbours.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

namespace
{

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

char Lower(char c)
{
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

// Compares the digit runs starting at i and j; moves both past them. Leading zeros do not
// count, so the longer run without them is the larger number.
int CompareNumbers(const std::string& a, size_t& i, const std::string& b, size_t& j)
{
    // Zeros are skipped only while a digit follows, so "000" keeps its last zero and compares as
    // "0".
    while (i < a.size() && a[i] == '0' && i + 1 < a.size() && IsDigit(a[i + 1]))
        ++i;
    while (j < b.size() && b[j] == '0' && j + 1 < b.size() && IsDigit(b[j + 1]))
        ++j;
    size_t endA = i, endB = j;
    while (endA < a.size() && IsDigit(a[endA]))
        ++endA;
    while (endB < b.size() && IsDigit(b[endB]))
        ++endB;
    int result = 0;
    // A longer run is a larger number: "007" against "10" compares "7" with "10", lengths 1 and 2,
    // so -1.
    if (endA - i != endB - j)
        result = endA - i < endB - j ? -1 : 1;
    else
        result = a.compare(i, endA - i, b, j, endB - j);
    i = endA;
    j = endB;
    return result < 0 ? -1 : result > 0 ? 1 : 0;
}

bool EndsWithStl(const std::string& name)
{
    if (name.size() < 4)
        return false;
    std::string tail = name.substr(name.size() - 4);
    std::transform(tail.begin(), tail.end(), tail.begin(), Lower);
    return tail == ".stl";
}

} // namespace

bool NaturalLess(const std::string& a, const std::string& b)
{
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (IsDigit(a[i]) && IsDigit(b[j])) {
            const int order = CompareNumbers(a, i, b, j);
            if (order != 0)
                return order < 0;
            continue;
        }
        const char x = Lower(a[i++]), y = Lower(b[j++]);
        if (x != y)
            return x < y;
    }
    // One name ran out first: it is a prefix of the other in this order and sorts first.
    if ((i < a.size()) != (j < b.size()))
        return j < b.size();
    // Names equal in this order, such as "a01" and "a1" or "A" and "a", still get a strict order
    // from their bytes.
    return a < b;
}

std::vector<std::string> StlFilesInFolder(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code error;
    // A folder that cannot be read, or an error midway, ends the listing early; an empty list then
    // makes NeighbourStlFile return an empty path.
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        const std::string name = it->path().filename().string();
        std::error_code typeError;
        if (EndsWithStl(name) && it->is_regular_file(typeError))
            names.push_back(name);
    }
    std::sort(names.begin(), names.end(), NaturalLess);
    return names;
}

std::string NeighbourStlFile(const std::string& path, int step)
{
    const std::filesystem::path file(path);
    const std::vector<std::string> names = StlFilesInFolder(file.parent_path().string());
    if (names.empty() || step == 0)
        return {};
    const std::string own = file.filename().string();
    const auto at = std::lower_bound(names.begin(), names.end(), own, NaturalLess);
    const bool listed = at != names.end() && *at == own;
    const long count = static_cast<long>(names.size());
    long index = at - names.begin();
    // Stepping back from an unlisted name starts at the one after it.
    if (!listed && step > 0)
        --index;
    // Wraps both ways: with 5 names, index 0 and step -1 give (-1 % 5 + 5) % 5 = 4, the last name.
    index = ((index + step) % count + count) % count;
    return (file.parent_path() / names[static_cast<size_t>(index)]).string();
}
