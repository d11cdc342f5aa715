// The ASCII path of zuReadSTL: a keyword machine over the lines of zuTextFile.
#include <algorithm>
#include <climits>
#include <string_view>
#include <sys/stat.h>

#include "stl/zuNumber.h"
#include "stl/zuReadSTL.h"
#include "stl/zuTextFile.h"
#include "stl/zuTokenizer.h"

namespace
{

enum class Keyword { other, vertex, facet, outer, endloop, endfacet };

// Exporters write keywords in either case ("FACET NORMAL", "ENDLOOP").
bool EqualsIgnoringCase(std::string_view token, std::string_view lowerWord)
{
    if (token.size() != lowerWord.size())
        return false;
    for (size_t i = 0; i < token.size(); ++i) {
        char c = token[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != lowerWord[i])
            return false;
    }
    return true;
}

Keyword Classify(std::string_view token)
{
    switch (token.size()) {
    case 5:
        if (EqualsIgnoringCase(token, "facet"))
            return Keyword::facet;
        if (EqualsIgnoringCase(token, "outer"))
            return Keyword::outer;
        return Keyword::other;
    case 6:
        return EqualsIgnoringCase(token, "vertex") ? Keyword::vertex : Keyword::other;
    case 7:
        return EqualsIgnoringCase(token, "endloop") ? Keyword::endloop : Keyword::other;
    case 8:
        return EqualsIgnoringCase(token, "endfacet") ? Keyword::endfacet : Keyword::other;
    default:
        return Keyword::other;
    }
}

// Missing numbers read as 0, like a number token that is not a number.
zuPoint3 ReadPoint(std::string_view line, size_t& position)
{
    double xyz[3] = {0.0, 0.0, 0.0};
    std::string_view token;
    for (double& value : xyz)
        if (zuTokenizer::Scan(line, position, token))
            value = zuParseNumber(token);
    return {xyz[0], xyz[1], xyz[2]};
}

} // namespace

int zuReadSTL::ReadAscii(const char* path, std::FILE* file)
{
    zuTextFile text;
    text.Adopt(file, path);
    format = Format::ascii;
    long long fileSize = -1;
    struct stat status;
    if (fstat(fileno(file), &status) == 0)
        fileSize = static_cast<long long>(status.st_size);

    // A facet takes only corners from vertex lines of its own, read since the previous facet
    // ended, and only its own normal: nothing carries over from one facet to the next.
    zuPoint3 normal{0, 0, 0};
    zuPoint3 points[3] = {};
    bool own[3] = {false, false, false};
    int k = 0;
    int length;
    // A listener hears after every megabyte; without one the mark is never reached.
    constexpr long long kReportBytes = 1 << 20;
    long long reportAt = progress ? kReportBytes : LLONG_MAX;
    while ((length = text.ReadLine()) >= 0) {
        if (text.Consumed() >= reportAt) [[unlikely]] {
            if (!Report(Stage::read, double(text.Consumed()) / double(std::max(fileSize, 1LL))))
                return facetCount;
            reportAt = text.Consumed() + kReportBytes;
        }
        const std::string_view line(text.Line(), static_cast<size_t>(length));
        size_t position = 0;
        std::string_view token;
        if (!zuTokenizer::Scan(line, position, token))
            continue;
        switch (Classify(token)) {
        case Keyword::vertex:
            if (k < 3) {
                points[k] = ReadPoint(line, position);
                own[k++] = true;
            }
            break;
        case Keyword::facet:
            if (zuTokenizer::Scan(line, position, token) && EqualsIgnoringCase(token, "normal"))
                normal = ReadPoint(line, position);
            break;
        case Keyword::outer:
        case Keyword::endloop:
            k = 0;
            break;
        case Keyword::endfacet:
            if (own[0] && own[1] && own[2]) {
                if (facetCount >= kMaxFacets)
                    return facetCount;
                AddFacet(points[0], points[1], points[2], normal);
            }
            normal = {0, 0, 0};
            own[0] = own[1] = own[2] = false;
            k = 0;
            break;
        case Keyword::other:
            break;
        }
    }
    readError = text.ReadErrorNumber();
    return facetCount;
}
