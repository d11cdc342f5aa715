/*
 * Draws a scene's face and line elements with the fixed-function pipeline. COPGLFace::Draw sets a
 * face's diffuse colour and, through SetupMaterial, its preset and sphere-mapped texture, then
 * sends its triangles either in parts or one polygon at a time through DrawPerPolygon.
 * COPGLElementList::DrawFaces walks the list once, drawing opaque faces and, when given room,
 * setting aside those whose colour's top byte is above 1. DrawOpaqueFaces and DrawTransparentFaces
 * wrap that walk so the set-aside faces come afterwards, sorted by depth and blended.
 * ElementDrawState carries what lasts between faces, such as which texture is loaded.
 */
#include "render/ElementDrawing.h"

#include "platform/Types.h"
#include "render/MaterialImages.h"
#include "render/TriangleParts.h"
#include "scene/COPGLElementList.h"
#include "scene/COPGLFace.h"
#include "scene/COPGLLine.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cstddef>
#include <new>
#include <utility>
#include <vector>

namespace
{

// Ambient and specular are grey levels applied to red, green and blue alike; shininess is the GL
// specular exponent.
struct MaterialPreset {
    float ambient;
    float specular;
    int shininess;
};

MaterialPreset PresetOf(int materialCode)
{
    // Codes 4 and 5 share a preset, and every other code, the gold and silver codes 101 and 102
    // among them, takes the default.
    switch (materialCode) {
    case 1:
        return {0.05f, 0.7f, 128};
    case 2:
        return {0.3f, 0.7f, 10};
    case 3:
        return {0.15f, 0.7f, 80};
    case 4:
    case 5:
        return {0.15f, 0.7f, 20};
    default:
        return {0.25f, 0.85f, 40};
    }
}

// Maps a polygon's type code to its GL primitive; 0 marks a code with no primitive, which
// DrawPolygon skips.
GLenum ModeOf(int type)
{
    switch (type) {
    case 1:
        return GL_TRIANGLES;
    case 2:
        return GL_TRIANGLE_STRIP;
    case 3:
        return GL_TRIANGLE_FAN;
    case 4:
        return GL_QUADS;
    case 5:
        return GL_QUAD_STRIP;
    case 6:
        return GL_POLYGON;
    default:
        return 0;
    }
}

void DrawPolygon(const COPGLPolygon& polygon)
{
    const GLenum mode = ModeOf(polygon.type);
    if (mode == 0 || polygon.indexCount() <= 0)
        return;
    glDrawElements(mode, polygon.indexCount(), GL_UNSIGNED_INT, polygon.indices());
}

// Picks the normals one of three ways. A mesh gives each facet its own normal. A polygon list
// without normals uses each polygon's stored normal. A single normal is set once for the whole
// face, and several go out as a normal array indexed like the vertices. With noNormals and several
// normals, the array is not enabled and the polygons keep whatever normal was last set.
void DrawPerPolygon(const COPGLFace& face, int noNormals)
{
    if (face.mesh) {
        // One call per facet, as a polygon list of the same triangles is drawn.
        face.ForEachTriangle([](const float* normal, const int* corner) {
            glNormal3fv(normal);
            glDrawElements(GL_TRIANGLES, 3, GL_UNSIGNED_INT, corner);
        });
        return;
    }
    const std::vector<COPGLPolygon>& polygons = face.polygons.polygons;
    if (face.normals.count() == 0) {
        for (const COPGLPolygon& polygon : polygons) {
            glNormal3fv(polygon.normal);
            DrawPolygon(polygon);
        }
        return;
    }
    if (face.normals.count() == 1) {
        glNormal3fv(face.normals.coords.data());
    } else if (!noNormals) {
        glEnableClientState(GL_NORMAL_ARRAY);
        glNormalPointer(GL_FLOAT, 0, face.normals.coords.data());
    }
    for (const COPGLPolygon& polygon : polygons)
        DrawPolygon(polygon);
    // Only the case that enabled the normal array disables it, so no other client state is left on
    // or turned off.
    if (face.normals.count() > 1 && !noNormals)
        glDisableClientState(GL_NORMAL_ARRAY);
}

// Faces of one colour in a row keep the material set up for the first.
void DrawTransparentFace(ElementDrawState& state, COPGLFace& face, std::uint32_t& previousColor)
{
    // Keeping the material skips the diffuse, preset and texture setup, so it depends on the
    // previous face drawn having been set up with the same colour.
    face.Draw(state, 0, face.color == previousColor);
    previousColor = face.color;
}

void ApplyStipple(unsigned index)
{
    struct Stipple {
        GLint factor;
        GLushort pattern;
    };
    // Entry 0 is never used as a pattern: index 0, and any index above 4, turns stippling off.
    static const Stipple stipples[] = {{0, 0}, {2, 0x9999}, {2, 0xF99F}, {2, 0xE667}, {1, 0x6666}};
    if (index >= 1 && index <= 4) {
        glEnable(GL_LINE_STIPPLE);
        glLineStipple(stipples[index].factor, stipples[index].pattern);
    } else {
        glDisable(GL_LINE_STIPPLE);
    }
}

} // namespace

void SetupMaterial(ElementDrawState& state, int materialCode)
{
    const MaterialPreset preset = PresetOf(materialCode);
    const float ambient[4] = {preset.ambient, preset.ambient, preset.ambient, 1.0f};
    const float specular[4] = {preset.specular, preset.specular, preset.specular, 1.0f};
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, ambient);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
    glMateriali(GL_FRONT_AND_BACK, GL_SHININESS, preset.shininess);

    // wanted holds the same numbering as state.currentTexture, 0 for none.
    int wanted = 0;
    const COPGLImageData* image = nullptr;
    // Gold and silver are textured only when their image has pixels; otherwise the function
    // returns with the preset alone, leaving GL_TEXTURE_2D as the caller left it (Draw has
    // disabled it).
    if (materialCode == 101 && state.images && state.images->gold.HasPixels()) {
        wanted = 1;
        image = &state.images->gold;
    } else if (materialCode == 102 && state.images && state.images->silver.HasPixels()) {
        wanted = 2;
        image = &state.images->silver;
    }
    if (image == nullptr)
        return;
    glEnable(GL_TEXTURE_GEN_S);
    glEnable(GL_TEXTURE_GEN_T);
    glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
    glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    // Building the mipmaps uploads the image, so it is done only when the context holds another
    // texture; the texture generation and filter settings above are reapplied every time.
    if (state.currentTexture != wanted) {
        const bool alpha = image->hasAlpha != 0;
        gluBuild2DMipmaps(GL_TEXTURE_2D, alpha ? 4 : 3, image->width, image->height,
                          alpha ? GL_RGBA : GL_RGB, GL_UNSIGNED_BYTE, image->pixels);
    }
    glEnable(GL_TEXTURE_2D);
    state.currentTexture = wanted;
}

int COPGLFace::Draw(ElementDrawState& state, int noNormals, int keepMaterial)
{
    // A mesh face is checked by its facets and vertices, a polygon face by its polygons and
    // vertices; an empty face returns 0 with no GL state touched, material included.
    const bool empty = mesh ? mesh->FacetCount() <= 0 || mesh->VertexCount() <= 0
                            : polygons.count() <= 0 || vertices.count() <= 0;
    if (empty)
        return 0;
    if (!keepMaterial) {
        glDisable(GL_TEXTURE_2D);
        float diffuse[4] = {0.95f, 0.95f, 0.95f, 1.0f};
        // Codes of 100 and above keep a near-white diffuse so that a modulated texture shows its
        // own colours. Below 100, alpha is 255 minus the colour's top byte: a top byte of 64 gives
        // 191/255, about 0.75, and 0 gives an opaque face.
        if (materialCode < 100) {
            diffuse[0] = RedOf(color) / 255.0f;
            diffuse[1] = GreenOf(color) / 255.0f;
            diffuse[2] = BlueOf(color) / 255.0f;
            diffuse[3] = (255 - TopByteOf(color)) / 255.0f;
        }
        glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
        SetupMaterial(state, materialCode);
    }
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, PointCoords());
    // Falls back to per-polygon drawing when batching is off, when the face is not made only of
    // triangles, or when DrawTriangleParts reports false.
    if (!state.batched || !IsTriangleFace() || !DrawTriangleParts(*this, state)) {
        // At a drawing scale, from a scaled copy of the points: a scale in the matrix would
        // scale the normals by its inverse, beyond what a float holds at the largest scales.
        std::vector<float> scaled;
        if (state.positionScale != 1.0f) {
            try {
                scaled.assign(PointCoords(), PointCoords() + 3 * std::size_t(PointCount()));
            } catch (const std::bad_alloc&) {
                glDisableClientState(GL_VERTEX_ARRAY);
                // Without memory for the scaled copy, the face is not drawn, and 0 is returned as
                // for an empty face.
                return 0;
            }
            for (float& c : scaled)
                c *= state.positionScale;
            glVertexPointer(3, GL_FLOAT, 0, scaled.data());
        }
        DrawPerPolygon(*this, noNormals);
    }
    glDisableClientState(GL_VERTEX_ARRAY);
    return 1;
}

bool DrawFacesFarthestFirst(ElementDrawState& state, COPGLFace* const* faces, int count,
                            const double depthMatrix[9])
{
    if (count <= 0)
        return true;
    // Starting previousColor for the sequence; a face keeps the material only when its colour
    // equals the previous face's.
    std::uint32_t previousColor = 0x09000000u;
    std::vector<std::pair<float, COPGLFace*>> keyed;
    // Failing to reserve falls back to list order, which still draws every face, and false tells
    // the caller the order was not by depth.
    try {
        keyed.reserve(static_cast<std::size_t>(count));
    } catch (const std::bad_alloc&) {
        for (int i = 0; i < count; ++i)
            DrawTransparentFace(state, *faces[i], previousColor);
        return false;
    }
    for (int i = 0; i < count; ++i)
        keyed.emplace_back(faces[i]->GetMaxDepth(depthMatrix), faces[i]);
    // Without a buffer of its own stable_sort merges in place.
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    // The sort is ascending in the GetMaxDepth key, and being stable, faces with equal keys keep
    // their given order.
    for (const auto& [key, face] : keyed)
        DrawTransparentFace(state, *face, previousColor);
    return true;
}

bool DrawOpaqueFaces(ElementDrawState& state, COPGLElementList& list,
                     std::vector<COPGLFace*>& transparent)
{
    try {
        // Sized to every element so that DrawFaces cannot collect more faces than the buffer
        // holds; it is shrunk to the collected count afterwards.
        transparent.resize(list.elements.size());
    } catch (const std::bad_alloc&) {
        transparent.clear();
        list.DrawFaces(state, nullptr, nullptr);
        return false;
    }
    int collected = 0;
    // An empty list passes no buffer, so nothing is collected and DrawFaces draws nothing anyway.
    list.DrawFaces(state, transparent.empty() ? nullptr : transparent.data(), &collected);
    transparent.resize(static_cast<std::size_t>(collected));
    return true;
}

bool DrawTransparentFaces(ElementDrawState& state, const std::vector<COPGLFace*>& transparent,
                          const double depthMatrix[9])
{
    if (transparent.empty())
        return true;
    // Blending and lighting are switched on only around the transparent faces and switched off
    // again afterwards, whatever their state was before.
    glEnable(GL_BLEND);
    glEnable(GL_LIGHTING);
    const bool sorted = DrawFacesFarthestFirst(state, transparent.data(),
                                               static_cast<int>(transparent.size()), depthMatrix);
    glDisable(GL_LIGHTING);
    glDisable(GL_BLEND);
    return sorted;
}

void COPGLElementList::DrawFaces(ElementDrawState& state, COPGLFace** collected, int* counter)
{
    std::uint32_t previousColor = 0x09000000u;
    int previousMaterial = 99;
    for (const std::unique_ptr<COPGLElement>& element : elements) {
        if (element == nullptr || element->GetElementType() != OPGL_TYPE_FACE)
            continue;
        auto* face = static_cast<COPGLFace*>(element.get());
        // A top byte of 0 or 1 counts as opaque and is drawn here; anything higher is set aside
        // when a buffer and counter are given, and drawn here with everything else when they are
        // not.
        if (collected != nullptr && counter != nullptr && TopByteOf(face->color) > 1) {
            collected[(*counter)++] = face;
            continue;
        }
        // Material is reused only when both colour and material code match the last face drawn; a
        // face that drew nothing leaves the previous colour and material unchanged.
        const int keep = face->color == previousColor && face->materialCode == previousMaterial;
        if (face->Draw(state, 0, keep) == 1) {
            previousColor = face->color;
            previousMaterial = face->materialCode;
        }
    }
    // Turned off so that a gold or silver texture does not carry over to whatever is drawn after
    // the faces.
    glDisable(GL_TEXTURE_2D);
}

void COPGLElementList::DrawLines()
{
    // Colour, width and stipple are set only when a line's colour differs from the previous
    // line's.
    std::uint32_t previousColor = 0xFFFFFFFFu;
    for (const std::unique_ptr<COPGLElement>& element : elements) {
        if (element == nullptr || element->GetElementType() != OPGL_TYPE_LINE)
            continue;
        const auto* line = static_cast<const COPGLLine*>(element.get());
        if (line->points.count() <= 0)
            continue;
        if (line->color != previousColor) {
            const float rgba[4] = {RedOf(line->color) / 255.0f, GreenOf(line->color) / 255.0f,
                                   BlueOf(line->color) / 255.0f, 1.0f};
            glColor4fv(rgba);
            // The top byte packs the width in its low four bits and the stipple index in its high
            // four: a colour of 0x23xxxxxx draws 3 pixels wide with stipple 2.
            glLineWidth(static_cast<float>((line->color >> 24) & 0x0Fu));
            ApplyStipple((line->color >> 28) & 0x0Fu);
        }
        static const GLenum modes[] = {GL_LINES, GL_LINE_STRIP, GL_LINE_LOOP, GL_POLYGON};
        // A lineType outside 0 to 3 draws nothing, though its colour still becomes the previous
        // one.
        if (line->lineType >= 0 && line->lineType <= 3) {
            glBegin(modes[line->lineType]);
            for (int p = 0; p < line->points.count(); ++p)
                glVertex3fv(line->points.coords.data() + static_cast<std::size_t>(p) * 3);
            glEnd();
        }
        previousColor = line->color;
    }
}
