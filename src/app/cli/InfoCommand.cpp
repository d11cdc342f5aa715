#include "app/cli/InfoCommand.h"

#include <cerrno>
#include <charconv>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/cli/CommandFailure.h"
#include "stl/LoadModelLikeDocument.h"
#include "stl/zuMesh.h"
#include "stl/zuMeshFigures.h"

namespace
{

// Shortest text that reads back as the same double, whatever the locale; also a JSON number,
// since the figures of a read model are always finite.
std::string Number(double value)
{
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

// Joins parts (built by appending: GCC 12 warns wrongly about "text" + std::string).
std::string Concat(std::initializer_list<std::string_view> parts)
{
    std::string out;
    for (std::string_view part : parts)
        out += part;
    return out;
}

std::string Count(std::int64_t value)
{
    return std::to_string(value);
}

std::string Numbers(const zuPoint3& p, const char* between)
{
    return Concat({Number(p.x), between, Number(p.y), between, Number(p.z)});
}

// Length of the well-formed UTF-8 sequence at text[i], 0 when there is none.
std::size_t Utf8Length(const std::string& text, std::size_t i)
{
    const auto byte = [&text](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF; // the bounds of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;  // no overlong forms
        high = lead == 0xED ? 0x9F : 0xBF; // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF; // nothing above U+10FFFF
    } else {
        return 0;
    }
    if (i + length > text.size() || byte(i + 1) < low || byte(i + 1) > high)
        return 0;
    for (std::size_t k = 2; k < length; ++k)
        if (byte(i + k) < 0x80 || byte(i + k) > 0xBF)
            return 0;
    return length;
}

// A JSON string of text. A file name is any bytes but NUL and need not be UTF-8: each byte
// that is not part of a well-formed sequence becomes U+FFFD, so the output stays valid.
std::string JsonString(const std::string& text)
{
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c == 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (const std::size_t length = Utf8Length(text, i)) {
            out.append(text, i, length);
            i += length;
            continue;
        } else {
            out += "\\ufffd";
        }
        ++i;
    }
    return out + "\"";
}

// One line of the text (when text is not empty) and one member of the JSON object.
struct Field {
    const char* name;
    std::string text;
    std::string json;
};

std::string VolumeMissing(const zuMeshFigures& figures)
{
    if (figures.edges == 0)
        return "no facet with an area";
    std::string reasons;
    const auto add = [&reasons](std::int64_t count, const char* what) {
        if (count > 0) {
            if (!reasons.empty())
                reasons += ", ";
            reasons += what;
        }
    };
    add(figures.openEdges, "open edges");
    add(figures.nonManifoldEdges, "non-manifold edges");
    add(figures.inconsistentEdges, "inconsistent edges");
    return reasons;
}

// The four lines scripts have read from the start come first, in their old form.
std::vector<Field> Fields(const char* path, zuReadSTL::Format format, const zuMeshFigures& f)
{
    const char* formatName = format == zuReadSTL::Format::ascii ? "ascii" : "binary";
    const std::string missing = f.closed ? "" : VolumeMissing(f);
    const auto count = [](const char* name, std::int64_t value) {
        return Field{name, Count(value), Count(value)};
    };
    return {
        {"file", "", JsonString(path)},
        {"format", formatName, JsonString(formatName)},
        count("facets", f.facets),
        count("vertices", f.vertices),
        {"bounds", Concat({Numbers(f.min, " "), " ", Numbers(f.max, " ")}),
         Concat(
             {"{\"min\": [", Numbers(f.min, ", "), "], \"max\": [", Numbers(f.max, ", "), "]}"})},
        {"size", Numbers(f.Size(), " "), Concat({"[", Numbers(f.Size(), ", "), "]"})},
        count("shells", f.shells),
        {"area", Number(f.area), Number(f.area)},
        {"volume", f.closed ? Number(f.volume) : Concat({"not defined (", missing, ")"}),
         f.closed ? Number(f.volume) : "null"},
        {"volume_missing", "", f.closed ? "null" : JsonString(missing)},
        {"closed", f.closed ? "yes" : "no", f.closed ? "true" : "false"},
        count("edges", f.edges),
        count("open_edges", f.openEdges),
        count("non_manifold_edges", f.nonManifoldEdges),
        count("inconsistent_edges", f.inconsistentEdges),
        count("degenerate_facets", f.degenerateFacets),
        count("normals_against_winding", f.flippedFacets),
    };
}

void PrintText(const std::vector<Field>& fields)
{
    for (const Field& field : fields)
        if (!field.text.empty())
            std::printf("%s: %s\n", field.name, field.text.c_str());
}

void PrintJson(const std::vector<Field>& fields)
{
    std::string out = "{";
    for (const Field& field : fields) {
        out += out.size() > 1 ? ",\n  \"" : "\n  \"";
        out += field.name;
        out += "\": ";
        out += field.json;
    }
    std::printf("%s\n}\n", out.c_str());
}

} // namespace

int RunInfoCommand(const char* path, InfoFormat format)
{
    zuReadSTL reader;
    // The figures are worked out from the corners alone.
    reader.SetNormalsWanted(false);
    Failure failure;
    std::string note;
    int flippedFacets = 0;
    if (!LoadModelLikeDocument(path, reader, &failure, &note, {}, &flippedFacets))
        return ReportFailure(failure, 2);
    // Said once, whatever the file then turns out to hold.
    if (!note.empty())
        std::fprintf(stderr, "triglance: warning: %s: %s\n", path, note.c_str());
    if (reader.facetCount <= 0) {
        std::fputs("no facets\n", stderr);
        return 1;
    }
    std::optional<zuMeshFigures> figures;
    try {
        std::shared_ptr<zuMesh> mesh = reader.TakeMesh();
        mesh->SetFlippedFacets(flippedFacets);
        figures = zuMeasureMesh(*mesh);
    } catch (const std::bad_alloc&) {
        Failure failure;
        FailOutOfMemory(&failure, "read", path, "the model");
        return ReportFailure(failure, 2);
    }
    const std::vector<Field> fields = Fields(path, reader.LastFormat(), *figures);
    if (format == InfoFormat::json)
        PrintJson(fields);
    else
        PrintText(fields);
    return 0;
}
