/*
 * Builds the model between reading and the mesh. A binary read hands its arrays over whole, while
 * a text read adds facets one at a time into a double-precision point table. SettleTable turns
 * that table into plain arrays before a weld or mesh. Until the weld or Expand, each facet's first
 * id may carry kSwapped, so readers of ids mask it off. Mesh settles the points, completes the
 * normals, gives unwelded corners vertices of their own, narrows the coordinates to float and
 * builds the shared zuMesh once.
 */
#include "stl/zuReadModel.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "stl/zuBinaryNormals.h"
#include "stl/zuFacetGeometry.h"
#include "stl/zuMesh.h"
#include "stl/zuPointTable.h"
#include "stl/zuReadSTL.h"
#include "stl/zuTwoThreads.h"

zuReadModel::zuReadModel(zuTwoThreads& threads) : threads(threads) {}

zuReadModel::~zuReadModel() = default;

void zuReadModel::TakeBinary(LargeArray<float> points, std::size_t pointCount,
                             LargeArray<uint8_t> corners, LargeArray<int32_t> ids,
                             std::size_t facets, std::size_t flipped,
                             std::unique_ptr<zuBinaryNormals> normals)
{
    // Empty clears any table, normals or arrays from earlier facets. Setting doubles to false then
    // routes every later read to floatPoints.
    Empty();
    floatPoints = std::move(points);
    this->corners = std::move(corners);
    doubles = false;
    this->pointCount = pointCount;
    this->ids = std::move(ids);
    this->facets = facets;
    this->flipped = flipped;
    if (!normalsForgone)
        pendingNormals = std::move(normals);
}

void zuReadModel::ForgoNormals()
{
    normalsForgone = true;
    pendingNormals.reset();
}

void zuReadModel::CornerRun(std::size_t first, std::size_t count, float* corners) const
{
    const int32_t* id = &ids[3 * first];
    // Generic over float and double points. It writes corners in slot order, which is already
    // drawing order because the swap was applied when the slots were filled.
    const auto put = [id, count, corners](const auto* points) {
        float* out = corners;
        for (std::size_t c = 0; c < 3 * count; ++c, out += 3) {
            const auto* p = points + 3 * static_cast<std::size_t>(id[c] & ~kSwapped);
            out[0] = static_cast<float>(p[0]);
            out[1] = static_cast<float>(p[1]);
            out[2] = static_cast<float>(p[2]);
        }
    };
    if (doubles)
        put(table ? table->Points() : doublePoints.data());
    else
        put(floatPoints.data());
}

void zuReadModel::Facet(std::size_t facet, float corner[9], float normal[3]) const
{
    const double* doublesAt = table ? table->Points() : doublePoints.data();
    zuPoint3 p[3];
    for (int k = 0; k < 3; ++k) {
        const std::size_t id = static_cast<std::size_t>(ids[3 * facet + k] & ~kSwapped);
        p[k] = doubles ? zuPoint3{doublesAt[3 * id], doublesAt[3 * id + 1], doublesAt[3 * id + 2]}
                       : zuPoint3{floatPoints[3 * id], floatPoints[3 * id + 1],
                                  floatPoints[3 * id + 2]};
        corner[3 * k] = static_cast<float>(p[k].x);
        corner[3 * k + 1] = static_cast<float>(p[k].y);
        corner[3 * k + 2] = static_cast<float>(p[k].z);
    }
    // Normals exist here for text facets, and for binary ones only after CompleteNormals.
    // Otherwise the normal is derived from the corners.
    if (normals.size() >= 3 * (facet + 1)) {
        std::copy_n(&normals[3 * facet], 3, normal);
        return;
    }
    const zuPoint3 n = zuFacetGeometry::CornerNormal(p[0], p[1], p[2]);
    normal[0] = static_cast<float>(n.x);
    normal[1] = static_cast<float>(n.y);
    normal[2] = static_cast<float>(n.z);
}

bool zuReadModel::AddFacet(const zuPoint3& p0, const zuPoint3& p1, const zuPoint3& p2,
                           const zuPoint3& fileNormal)
{
    // Refuses binary models, welded ones, models whose mesh already exists, and models at
    // kMaxFacets.
    if (!doubles || welded || mesh || facets >= static_cast<std::size_t>(zuReadSTL::kMaxFacets))
        return false;
    const zuFacetFrame frame = zuTakeFacet(p0, p1, p2, fileNormal);
    if (!frame.kept)
        return false;
    if (!table)
        table = std::make_unique<zuPointTable<double>>(1024);
    // ids and normals grow together to the same size, so index 3 * facets is valid in both. The
    // first call gives room for 1024 facets, and each later growth doubles it.
    if (3 * (facets + 1) > ids.size()) {
        const std::size_t room = std::max<std::size_t>(3 * 1024, 2 * ids.size());
        ids.Resize(room);
        normals.Resize(room);
    }
    const zuPoint3* corner[3] = {&p0, &p1, &p2};
    int32_t id[3];
    for (int k = 0; k < 3; ++k) {
        const double xyz[3] = {corner[k]->x, corner[k]->y, corner[k]->z};
        id[k] = table->Insert(xyz, zuPointTable<double>::Hash(xyz));
    }
    // With a swap, file corner 1 goes to slot 2 and corner 2 to slot 1. The flag sits in the top
    // bit of slot 0, which a valid id never uses.
    const int s = frame.swapped ? 1 : 0;
    int32_t* slot = &ids[3 * facets];
    for (int k = 0; k < 3; ++k)
        slot[kSlot[s][k]] = id[k];
    slot[0] |= frame.swapped ? kSwapped : 0;
    flipped += frame.swapped;
    float* normal = &normals[3 * facets];
    normal[0] = static_cast<float>(frame.normal.x);
    normal[1] = static_cast<float>(frame.normal.y);
    normal[2] = static_cast<float>(frame.normal.z);
    ++facets;
    // Kept current so that Bounds and PointBounds see every point added so far.
    pointCount = table->Count();
    return true;
}

template <class T> bool zuReadModel::PointBounds(const T* p, zuPoint3& min, zuPoint3& max) const
{
    if (pointCount == 0)
        return false;
    // In the points' own precision: taking the least or the greatest rounds nothing.
    T lo[2][3], hi[2][3];
    // The points are split across both threads only when zuTwoThreads::Pay says the count is worth
    // it. Otherwise the whole range is one part and lo[1] and hi[1] stay unused.
    const std::size_t half = zuTwoThreads::Pay(pointCount) ? pointCount / 2 : pointCount;
    threads.Halves(pointCount, half, [&](int part, std::size_t begin, std::size_t end) {
        // Kept in locals: through the arrays every step would go to memory and back.
        T lx = p[3 * begin], ly = p[3 * begin + 1], lz = p[3 * begin + 2];
        T hx = lx, hy = ly, hz = lz;
        for (std::size_t i = begin + 1; i < end; ++i) {
            const T* q = p + 3 * i;
            lx = std::min(lx, q[0]);
            ly = std::min(ly, q[1]);
            lz = std::min(lz, q[2]);
            hx = std::max(hx, q[0]);
            hy = std::max(hy, q[1]);
            hz = std::max(hz, q[2]);
        }
        lo[part][0] = lx, lo[part][1] = ly, lo[part][2] = lz;
        hi[part][0] = hx, hi[part][1] = hy, hi[part][2] = hz;
    });
    if (half < pointCount)
        for (int k = 0; k < 3; ++k) {
            lo[0][k] = std::min(lo[0][k], lo[1][k]);
            hi[0][k] = std::max(hi[0][k], hi[1][k]);
        }
    min = {lo[0][0], lo[0][1], lo[0][2]};
    max = {hi[0][0], hi[0][1], hi[0][2]};
    return true;
}

bool zuReadModel::Bounds(zuPoint3& min, zuPoint3& max) const
{
    // Order matters: a made mesh first, then binary floats, then the text table before it is
    // settled or the settled doubles after.
    if (mesh)
        return mesh->Bounds(min, max);
    if (!doubles)
        return PointBounds(floatPoints.data(), min, max);
    return PointBounds(table ? table->Points() : doublePoints.data(), min, max);
}

void zuReadModel::SettleTable()
{
    if (!table)
        return;
    doublePoints = table->TakePoints();
    // The table's per-point counts become corners, the number of corners each point stands for
    // that the weld reads.
    corners = table->TakeCounts();
    table.reset();
}

template <class T> void zuReadModel::Expand(LargeArray<T>& points)
{
    LargeArray<T> expanded(9 * facets);
    for (std::size_t f = 0; f < facets; ++f) {
        int32_t* slot = &ids[3 * f];
        // The swap flag is cleared before any id is read as an index, since a flagged id is
        // negative.
        const int s = slot[0] < 0 ? 1 : 0;
        slot[0] &= ~kSwapped;
        for (int k = 0; k < 3; ++k) {
            // Vertex 3f + k takes the point of file corner k, and that slot is renumbered to it.
            // For a swapped facet, slot 2 (file corner 1) becomes vertex 3f + 1, which keeps
            // drawing order.
            int32_t& id = slot[kSlot[s][k]];
            std::memcpy(&expanded[9 * f + 3 * static_cast<std::size_t>(k)],
                        &points[3 * static_cast<std::size_t>(id)], 3 * sizeof(T));
            id = static_cast<int32_t>(3 * f) + k;
        }
    }
    points = std::move(expanded);
    pointCount = 3 * facets;
    welded = true;
    // Counts are meaningless once every corner has its own vertex.
    this->corners = LargeArray<uint8_t>();
}

bool zuReadModel::CompleteNormals()
{
    if (!pendingNormals)
        return true;
    const int error = pendingNormals->Read(normals, facets, threads);
    pendingNormals.reset();
    if (error == 0)
        return true;
    // The errno is kept for NormalsError, and the emptied model makes Mesh give an empty mesh.
    normalsError = error;
    Empty();
    return false;
}

// Leaves doubles, mesh, normalsForgone and normalsError as they are.
void zuReadModel::Empty()
{
    floatPoints = LargeArray<float>();
    doublePoints = LargeArray<double>();
    corners = LargeArray<uint8_t>();
    ids = LargeArray<int32_t>();
    normals = LargeArray<float>();
    table.reset();
    pendingNormals.reset();
    pointCount = facets = flipped = 0;
    welded = false;
}

void zuReadModel::RemoveFacets(const std::vector<std::size_t>& dropped)
{
    if (dropped.empty())
        return;
    // Normals are moved along with ids only when they are already complete. Otherwise the pending
    // reader is told which facets to skip.
    const bool withNormals = !pendingNormals && normals.size() >= 3 * facets;
    // Each run between dropped facets slides down. With 6 facets and {1, 3} dropped, facet 2 moves
    // to 1 and facets 4–5 move to 2–3, leaving 4.
    std::size_t to = dropped.front();
    for (std::size_t d = 0; d < dropped.size(); ++d) {
        const std::size_t from = dropped[d] + 1;
        const std::size_t end = d + 1 < dropped.size() ? dropped[d + 1] : facets;
        std::memmove(&ids[3 * to], &ids[3 * from], 3 * (end - from) * sizeof(int32_t));
        if (withNormals)
            std::memmove(&normals[3 * to], &normals[3 * from], 3 * (end - from) * sizeof(float));
        to += end - from;
    }
    facets = to;
    ids.Resize(3 * facets);
    if (pendingNormals)
        pendingNormals->Drop(dropped);
}

const std::shared_ptr<zuMesh>& zuReadModel::Mesh()
{
    if (mesh)
        return mesh;
    SettleTable();
    CompleteNormals();
    if (!welded) {
        if (doubles)
            Expand(doublePoints);
        else
            Expand(floatPoints);
    }
    // Zeroed because the return of Bounds is ignored, and an emptied model leaves the box unset.
    zuPoint3 min{0, 0, 0}, max{0, 0, 0};
    // The box is taken from the final points before they are narrowed to float.
    Bounds(min, max);
    LargeArray<float> positions;
    if (doubles) {
        positions = LargeArray<float>(3 * pointCount);
        for (std::size_t i = 0; i < 3 * pointCount; ++i)
            positions[i] = static_cast<float>(doublePoints[i]);
        doublePoints = LargeArray<double>();
    } else {
        // Trims any spare room that the binary arrays carried beyond the points.
        floatPoints.Resize(3 * pointCount);
        positions = std::move(floatPoints);
    }
    ids.Resize(3 * facets);
    normals.Resize(normalsForgone ? 0 : 3 * facets);
    mesh = std::make_shared<zuMesh>(std::move(positions), std::move(ids), std::move(normals), min,
                                    max);
    return mesh;
}

void zuReadModel::SetMesh(std::shared_ptr<zuMesh> made)
{
    Empty();
    mesh = std::move(made);
    welded = true;
    // Counts come from the mesh, and welded makes VertexCount report pointCount.
    facets = mesh ? static_cast<std::size_t>(mesh->FacetCount()) : 0;
    pointCount = mesh ? static_cast<std::size_t>(mesh->VertexCount()) : 0;
}

std::shared_ptr<zuMesh> zuReadModel::TakeMesh()
{
    // Makes the mesh if needed, then drops the model's own reference so the caller's is the only
    // one kept here.
    std::shared_ptr<zuMesh> taken = Mesh();
    mesh.reset();
    Empty();
    return taken;
}
