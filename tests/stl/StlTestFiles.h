// Helpers for the STL reader tests: temporary files, binary STL images built in memory, and
// reading a file through zuReadSTL the way the document does.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "stl/zuMesh.h"
#include "stl/zuReadSTL.h"

namespace stltest
{

// Vertex v of a mesh, widened to double.
inline zuPoint3 Vertex(const zuMesh& mesh, int v)
{
    const float* p = mesh.Positions() + 3 * static_cast<size_t>(v);
    return {p[0], p[1], p[2]};
}

// Index k (in drawing order) of a facet.
inline int Index(const zuMesh& mesh, int facet, int k)
{
    return mesh.Indices()[3 * static_cast<size_t>(facet) + static_cast<size_t>(k)];
}

// The facet's corner k in drawing order.
inline zuPoint3 Corner(const zuMesh& mesh, int facet, int k)
{
    return Vertex(mesh, Index(mesh, facet, k));
}

inline zuPoint3 Normal(const zuMesh& mesh, int facet)
{
    const float* n = mesh.Normals() + 3 * static_cast<size_t>(facet);
    return {n[0], n[1], n[2]};
}

// Every facet names three different vertices of the mesh.
inline bool IndicesValid(const zuMesh& mesh)
{
    for (int f = 0; f < mesh.FacetCount(); ++f) {
        const int a = Index(mesh, f, 0), b = Index(mesh, f, 1), c = Index(mesh, f, 2);
        for (int v : {a, b, c})
            if (v < 0 || v >= mesh.VertexCount())
                return false;
        if (a == b || b == c || a == c)
            return false;
    }
    return true;
}

// A file under the system's temporary folder, removed when the object goes.
class TempFile
{
  public:
    explicit TempFile(const std::string& contents, const char* suffix = ".stl")
    {
        static int serial = 0;
        path =
            (std::filesystem::temp_directory_path() / ("triglance-stl-" + std::to_string(getpid()) +
                                                       "-" + std::to_string(++serial) + suffix))
                .string();
        std::ofstream out(path, std::ios::binary);
        out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
    }
    ~TempFile() { std::remove(path.c_str()); }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    std::string path;
};

struct Triangle {
    float normal[3];
    float corners[3][3];
};

inline void AppendInt32(std::string& out, int32_t value)
{
    const uint32_t u = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((u >> (8 * i)) & 0xFF));
}

inline void AppendFloat(std::string& out, float value)
{
    uint32_t u;
    std::memcpy(&u, &value, 4);
    AppendInt32(out, static_cast<int32_t>(u));
}

// One binary image: an 80-byte header (starting with headerText), the count and the records.
inline std::string BinaryImage(const std::vector<Triangle>& triangles, int32_t count,
                               const std::string& headerText = "binary test")
{
    std::string out = headerText.substr(0, 80);
    out.resize(80, '\0');
    AppendInt32(out, count);
    for (const Triangle& t : triangles) {
        for (float n : t.normal)
            AppendFloat(out, n);
        for (const auto& corner : t.corners)
            for (float c : corner)
                AppendFloat(out, c);
        out.append(2, '\0');
    }
    return out;
}

inline std::string BinaryImage(const std::vector<Triangle>& triangles,
                               const std::string& headerText = "binary test")
{
    return BinaryImage(triangles, static_cast<int32_t>(triangles.size()), headerText);
}

// A right triangle in the z = 0 plane at offset (x, 0, 0), file normal +z.
inline Triangle UnitTriangle(float x = 0)
{
    return Triangle{{0, 0, 1}, {{x, 0, 0}, {x + 1, 0, 0}, {x, 1, 0}}};
}

// Reads path through zuReadSTL::Read as the document does (opened in binary mode first).
inline int ReadFile(zuReadSTL& reader, const std::string& path)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return -1;
    return reader.Read(path.c_str(), file);
}

// The bytes of Python's random.Random(seed).randbytes(size) (size a multiple of 4): its
// Mersenne Twister seeded the way Python seeds it, the 32-bit outputs little-endian in turn.
inline std::string PythonRandomBytes(uint32_t seed, size_t size)
{
    constexpr int n = 624;
    uint32_t mt[n];
    mt[0] = 19650218u;
    for (int i = 1; i < n; ++i)
        mt[i] = 1812433253u * (mt[i - 1] ^ (mt[i - 1] >> 30)) + static_cast<uint32_t>(i);
    int i = 1;
    for (int k = n; k > 0; --k) {
        mt[i] = (mt[i] ^ ((mt[i - 1] ^ (mt[i - 1] >> 30)) * 1664525u)) + seed;
        if (++i >= n) {
            mt[0] = mt[n - 1];
            i = 1;
        }
    }
    for (int k = n - 1; k > 0; --k) {
        mt[i] =
            (mt[i] ^ ((mt[i - 1] ^ (mt[i - 1] >> 30)) * 1566083941u)) - static_cast<uint32_t>(i);
        if (++i >= n) {
            mt[0] = mt[n - 1];
            i = 1;
        }
    }
    mt[0] = 0x80000000u;
    std::stringstream state;
    for (uint32_t word : mt)
        state << word << ' ';
    state << n;
    std::mt19937 twister;
    state >> twister;
    std::string bytes(size, '\0');
    for (size_t b = 0; b + 4 <= size; b += 4) {
        const uint32_t word = static_cast<uint32_t>(twister());
        for (int k = 0; k < 4; ++k)
            bytes[b + k] = static_cast<char>((word >> (8 * k)) & 0xFF);
    }
    return bytes;
}

// The resident memory of this process in kB (-1 when it cannot be told).
inline long ResidentKilobytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}

inline int ReadContents(zuReadSTL& reader, const std::string& contents)
{
    TempFile file(contents);
    return ReadFile(reader, file.path);
}

} // namespace stltest
