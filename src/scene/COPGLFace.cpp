/*
 * Gives a face its kind, deep copies, a depth key for sorting transparent faces, and its archive
 * form. GetMaxDepth splits each polygon into triangles, quadrilaterals or one whole polygon
 * according to its primitive type. DepthScan samples each piece at its centroid and half-way to
 * each corner, and keeps the largest depth. Serialize writes a mesh-backed face as plain
 * triangles. Loading reads every part aside, checks the normal count and every index against the
 * point count, then swaps the parts in and drops any mesh.
 */
#include "scene/COPGLFace.h"

#include <algorithm>
#include <cstddef>
#include <memory>

#include "platform/CArchive.h"

IMPLEMENT_SERIAL(COPGLFace, COPGLElement, VERSIONABLE_SCHEMA | 1)

namespace
{

// Tracks the largest depth over the sample points of a face's polygons.
class DepthScan
{
  public:
    // Borrows coords and m without copying them, so both must outlive the scan.
    DepthScan(int pointCount, const float* coords, const double m[9])
        : pointCount(pointCount), coords(coords), m(m)
    {
    }

    // One triangle, quadrilateral or polygon given by k indices: its centroid c
    // and the points half-way between c and each corner.
    template <class CornerAt> void Piece(int k, CornerAt cornerAt)
    {
        // An index outside the position array would read past it; such a
        // piece has no points to sample.
        for (int i = 0; i < k; ++i)
            if (!Valid(cornerAt(i)))
                return;
        // For the corners (0,0,0), (3,0,0) and (0,3,0), c is (1,1,0) and the samples are
        // (0.5,0.5,0), (2,0.5,0) and (0.5,2,0).
        float c[3] = {0.0f, 0.0f, 0.0f};
        for (int i = 0; i < k; ++i) {
            const float* p = Point(cornerAt(i));
            c[0] += p[0];
            c[1] += p[1];
            c[2] += p[2];
        }
        const float corners = static_cast<float>(k);
        c[0] /= corners;
        c[1] /= corners;
        c[2] /= corners;
        for (int i = 0; i < k; ++i) {
            const float* p = Point(cornerAt(i));
            Sample((c[0] + p[0]) / 2.0f, (c[1] + p[1]) / 2.0f, (c[2] + p[2]) / 2.0f);
        }
    }

    // A face whose pieces all had a bad index, or that has no pieces, sorts at depth 0.
    float Result() const { return any ? best : 0.0f; }

  private:
    bool Valid(int index) const { return index >= 0 && index < pointCount; }
    const float* Point(int index) const { return coords + 3 * static_cast<long>(index); }

    void Sample(float x, float y, float z)
    {
        // With m in column-major order, m[2], m[5] and m[8] form its third row, so this is the
        // point's third view coordinate.
        const auto depth = static_cast<float>(m[2] * x + m[5] * y + m[8] * z);
        // The first sample is always taken, so a face lying entirely at negative depth keeps a
        // negative key rather than 0.
        if (!any || depth > best)
            best = depth;
        any = true;
    }

    int pointCount;
    const float* coords;
    const double* m;
    bool any = false;
    float best = 0.0f;
};

} // namespace

// Overrides the line default that the base element sets.
COPGLFace::COPGLFace()
{
    color = OPGL_DEFAULT_FACE_COLOR;
}

// The three containers copy their arrays, but copying mesh only adds an owner of the same compact
// mesh.
COPGLFace::COPGLFace(const COPGLFace& other)
    : COPGLElement(other), vertices(other.vertices), normals(other.normals),
      polygons(other.polygons), mesh(other.mesh)
{
}

COPGLFace& COPGLFace::operator=(const COPGLFace& other)
{
    // The base fields (tag, colour, material, reserved) are copied first.
    COPGLElement::operator=(other);
    vertices = other.vertices;
    normals = other.normals;
    polygons = other.polygons;
    mesh = other.mesh;
    return *this;
}

int COPGLFace::GetElementType() const
{
    return OPGL_TYPE_FACE;
}

bool COPGLFace::IsTriangleFace() const
{
    // A mesh holds only triangles, each with its facet's normal.
    if (mesh)
        return true;
    // A whole-face or per-point normal array rules out one normal per triangle.
    if (normals.count() != 0)
        return false;
    // A face with no polygons also counts as a triangle face.
    for (const COPGLPolygon& polygon : polygons.polygons)
        if (polygon.type != OPGL_TRIANGLES)
            return false;
    return true;
}

float COPGLFace::GetMaxDepth(const double m[9]) const
{
    // Each facet is three consecutive indices, so idx moves on by three per facet.
    if (mesh) {
        DepthScan scan(mesh->VertexCount(), mesh->Positions(), m);
        const int* idx = mesh->Indices();
        for (int f = 0; f < mesh->FacetCount(); ++f, idx += 3)
            scan.Piece(3, [idx](int i) { return idx[i]; });
        return scan.Result();
    }
    // Without polygons or points there is nothing to scan.
    if (polygons.count() <= 0 || vertices.count() <= 0)
        return 0.0f;
    DepthScan scan(vertices.count(), vertices.coords.data(), m);
    for (const COPGLPolygon& polygon : polygons.polygons) {
        const int n = polygon.indexCount();
        const int* idx = polygon.indices();
        switch (polygon.type) {
        case OPGL_TRIANGLES:
            // Leftover indices that do not make a full triangle are skipped: n = 7 gives j = 0 and
            // 1 only.
            for (int j = 0; 3 * j + 2 < n; ++j)
                scan.Piece(3, [&](int i) { return idx[3 * j + i]; });
            break;
        case OPGL_TRIANGLE_STRIP:
            // Each window of three consecutive indices is a triangle: n = 5 gives (0,1,2), (1,2,3)
            // and (2,3,4).
            for (int j = 0; j + 2 < n; ++j)
                scan.Piece(3, [&](int i) { return idx[j + i]; });
            break;
        case OPGL_TRIANGLE_FAN:
            // Corner 0 is idx[0], and the others are consecutive pairs: n = 5 gives (0,1,2),
            // (0,2,3) and (0,3,4).
            for (int j = 1; j + 1 < n; ++j)
                scan.Piece(3, [&](int i) { return i == 0 ? idx[0] : idx[j + i - 1]; });
            break;
        case OPGL_QUADS:
            // Disjoint groups of four; a trailing partial group is skipped.
            for (int j = 0; 4 * j + 3 < n; ++j)
                scan.Piece(4, [&](int i) { return idx[4 * j + i]; });
            break;
        case OPGL_QUAD_STRIP:
            // The strip moves by two indices per quad: n = 6 gives (0,1,2,3) and (2,3,4,5). The
            // corners' order does not change the centroid or the half-way points.
            for (int j = 0; j + 3 < n; j += 2)
                scan.Piece(4, [&](int i) { return idx[j + i]; });
            break;
        case OPGL_POLYGON:
            // The whole polygon is one piece, sampled at n half-way points around its centroid.
            if (n > 0)
                scan.Piece(n, [&](int i) { return idx[i]; });
            break;
        // Unknown primitive codes add no samples.
        default:
            break;
        }
    }
    return scan.Result();
}

void COPGLFace::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        COPGLElement::Serialize(ar);
        if (mesh) {
            // The archive knows only polygons: one triangle per facet, as the scene once held.
            COPGLFace expanded;
            expanded.vertices.SetVertices(mesh->VertexCount(), mesh->Positions());
            // Null source: one default polygon per facet, filled in below.
            expanded.polygons.SetPolygons(mesh->FacetCount(), nullptr);
            for (int f = 0; f < mesh->FacetCount(); ++f) {
                COPGLPolygon& polygon = expanded.polygons.polygons[f];
                polygon.type = OPGL_TRIANGLES;
                polygon.SetIndices(3, mesh->Indices() + 3 * static_cast<std::size_t>(f));
                // Each facet's normal becomes its polygon's own normal, and expanded.normals stays
                // empty, so a reader lights each triangle by its polygon.
                std::copy_n(mesh->Normals() + 3 * static_cast<std::size_t>(f), 3, polygon.normal);
            }
            // Written in the same order as the plain branch, so a reader sees no difference
            // between the two.
            ar.WriteObject(&expanded.vertices);
            ar.WriteObject(&expanded.normals);
            ar.WriteObject(&expanded.polygons);
            return;
        }
        ar.WriteObject(&vertices);
        ar.WriteObject(&normals);
        ar.WriteObject(&polygons);
        return;
    }
    // Everything is read aside first so that a failure leaves this face as it was.
    COPGLElement element;
    // The base fields go into a spare element until everything has been checked.
    element.Serialize(ar);
    std::unique_ptr<COPGLVertex3D> loadedVertices = ar.ReadObjectOf<COPGLVertex3D>();
    std::unique_ptr<COPGLVertex3D> loadedNormals = ar.ReadObjectOf<COPGLVertex3D>();
    std::unique_ptr<COPGLPolygonList> loadedPolygons = ar.ReadObjectOf<COPGLPolygonList>();

    // Drawing hands these arrays to the graphics library as they are: a normal
    // array shorter than the points, or an index past the last point, would
    // make it read beyond them.
    const int pointCount = loadedVertices->count();
    // Zero or one normal is allowed (per polygon, or for the whole face); otherwise there must be
    // one per point. With 8 points, 8 normals pass and 5 throw.
    if (loadedNormals->count() > 1 && loadedNormals->count() != pointCount)
        throw CArchiveException(CArchiveException::badData,
                                "normal count differs from point count");
    // A throw here leaves this face untouched, since nothing has been committed yet.
    for (const COPGLPolygon& polygon : loadedPolygons->polygons) {
        const int* idx = polygon.indices();
        for (int i = 0; i < polygon.indexCount(); ++i)
            if (idx[i] < 0 || idx[i] >= pointCount)
                throw CArchiveException(CArchiveException::badData, "point index out of range");
    }

    // Committed only after every read and check has succeeded.
    tag = element.tag;
    color = element.color;
    materialCode = element.materialCode;
    reserved = element.reserved;
    vertices.coords.swap(loadedVertices->coords);
    normals.coords.swap(loadedNormals->coords);
    polygons.polygons.swap(loadedPolygons->polygons);
    // A loaded face is always polygon-based, so any compact mesh it held goes.
    mesh.reset();
}
