// Helpers for the renderer's tests: a headless window with a renderer whose
// context exists, small faces and readers, and pixel access.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "MeshSupport.h"
#include "platform/OSMesaWindowPort.h"
#include "render/COPGLRender.h"
#include "scene/COPGLFace.h"
#include "scene/COPGLLine.h"
#include "stl/zuMesh.h"
#include "stl/zuMeshFigures.h"
#include "stl/zuReadSTL.h"

namespace rendertest
{

using Rgba = std::array<int, 4>;

inline Rgba PixelAt(const unsigned char* rgba, int width, int x, int y)
{
    const unsigned char* p = rgba + (static_cast<std::size_t>(y) * width + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

inline bool Near(const Rgba& a, const Rgba& b, int tolerance)
{
    for (int i = 0; i < 3; ++i)
        if (std::abs(a[i] - b[i]) > tolerance)
            return false;
    return true;
}

// A window of the given size with a renderer attached; the viewport matches.
struct WindowRender {
    WindowRender(int width, int height) : window(width, height)
    {
        created = render.CreateContext(&window);
        render.windowInfo.viewportWidth = width;
        render.windowInfo.viewportHeight = height;
        render.floorAxis = 0;
        render.floorOn = 0;
    }
    OSMesaWindowPort window;
    COPGLRender render;
    bool created = false;
};

// A face of triangles (three indices each) over the given points.
inline COPGLFace MakeFace(const std::vector<float>& coords,
                          const std::vector<std::array<int, 3>>& triangles,
                          std::array<float, 3> normal, std::uint32_t color, int material)
{
    COPGLFace face;
    face.vertices.SetVertices(static_cast<int>(coords.size() / 3), coords.data());
    face.polygons.SetPolygons(static_cast<int>(triangles.size()), nullptr);
    for (std::size_t i = 0; i < triangles.size(); ++i) {
        COPGLPolygon& polygon = face.polygons.polygons[i];
        polygon.type = 1;
        polygon.SetIndices(3, triangles[i].data());
        for (int c = 0; c < 3; ++c)
            polygon.normal[c] = normal[c];
    }
    face.color = color;
    face.materialCode = material;
    return face;
}

// A square in the plane z = depth, facing +z, from -half to +half.
inline COPGLFace MakeSquare(float half, float depth, std::uint32_t color, int material)
{
    return MakeFace(
        {-half, -half, depth, half, -half, depth, half, half, depth, -half, half, depth},
        {{0, 1, 2}, {0, 2, 3}}, {0.0f, 0.0f, 1.0f}, color, material);
}

// A UV sphere of radius 1 as separate triangles with per-facet normals.
inline COPGLFace MakeSphere(int slices, int stacks, std::uint32_t color, int material)
{
    std::vector<float> coords;
    for (int i = 0; i <= stacks; ++i) {
        const double theta = M_PI * i / stacks;
        for (int j = 0; j <= slices; ++j) {
            const double phi = 2.0 * M_PI * j / slices;
            coords.push_back(static_cast<float>(std::sin(theta) * std::cos(phi)));
            coords.push_back(static_cast<float>(std::sin(theta) * std::sin(phi)));
            coords.push_back(static_cast<float>(std::cos(theta)));
        }
    }
    COPGLFace face;
    face.vertices.SetVertices(static_cast<int>(coords.size() / 3), coords.data());
    const int triangles = slices * stacks * 2;
    face.polygons.SetPolygons(triangles, nullptr);
    int t = 0;
    for (int i = 0; i < stacks; ++i)
        for (int j = 0; j < slices; ++j) {
            const int a = i * (slices + 1) + j, b = a + slices + 1;
            const int quads[2][3] = {{a, b, a + 1}, {a + 1, b, b + 1}};
            for (const auto& q : quads) {
                COPGLPolygon& polygon = face.polygons.polygons[t++];
                polygon.type = 1;
                polygon.SetIndices(3, q);
                float centre[3] = {0, 0, 0};
                for (int c = 0; c < 3; ++c)
                    for (int k = 0; k < 3; ++k)
                        centre[k] += coords[static_cast<std::size_t>(q[c]) * 3 + k] / 3.0f;
                const float length = std::sqrt(centre[0] * centre[0] + centre[1] * centre[1] +
                                               centre[2] * centre[2]);
                for (int k = 0; k < 3; ++k)
                    polygon.normal[k] = length > 0 ? centre[k] / length : 0.0f;
            }
        }
    face.color = color;
    face.materialCode = material;
    return face;
}

// The same triangles as a model's compact mesh: a face drawn in parts from the shared mesh.
inline COPGLFace MeshFaceOf(const COPGLFace& triangles)
{
    const std::vector<float>& points = triangles.vertices.coords;
    std::vector<int> corners;
    std::vector<float> normals;
    triangles.ForEachTriangle([&](const float* normal, const int* corner) {
        corners.insert(corners.end(), corner, corner + 3);
        normals.insert(normals.end(), normal, normal + 3);
    });
    COPGLFace face;
    face.color = triangles.color;
    face.materialCode = triangles.materialCode;
    face.mesh = MakeMesh(points, corners, normals);
    return face;
}

// A reader holding the given points and triangles, each facing +z.
inline void FillReader(zuReadSTL& reader, const std::vector<zuPoint3>& points,
                       const std::vector<std::array<int, 3>>& triangles)
{
    LargeArray<float> positions(3 * points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        positions[3 * i] = static_cast<float>(points[i].x);
        positions[3 * i + 1] = static_cast<float>(points[i].y);
        positions[3 * i + 2] = static_cast<float>(points[i].z);
    }
    LargeArray<int32_t> indices(3 * triangles.size());
    LargeArray<float> normals(3 * triangles.size());
    for (std::size_t f = 0; f < triangles.size(); ++f) {
        for (std::size_t c = 0; c < 3; ++c)
            indices[3 * f + c] = triangles[f][c];
        normals[3 * f + 2] = 1.0f;
    }
    zuPoint3 min{0, 0, 0}, max{0, 0, 0};
    for (std::size_t i = 0; i < points.size(); ++i) {
        const zuPoint3& p = points[i];
        min =
            i == 0 ? p : zuPoint3{std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z)};
        max =
            i == 0 ? p : zuPoint3{std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z)};
    }
    reader.SetMesh(std::make_shared<zuMesh>(std::move(positions), std::move(indices),
                                            std::move(normals), min, max));
}

// Puts mesh in render's scene as a face of matte blue, which no line colour and no white comes
// near, with the lines of its edges (shown when the overlay's switches are on).
inline void ShowWithItsLines(COPGLRender& render, const std::shared_ptr<const zuMesh>& mesh)
{
    auto face = std::make_unique<COPGLFace>();
    face->mesh = mesh;
    face->color = 0x00B04020u;
    face->materialCode = 2;
    render.faceList.AddFace(std::move(face));
    auto edges = std::make_shared<zuMeshEdges>();
    zuMeasureMesh(*mesh, nullptr, 1, edges.get());
    render.edgeOverlay.lines.push_back({mesh, edges});
}

} // namespace rendertest
