// zuReadSTL: reads one ASCII or binary STL file and welds coincident vertices into the
// model's compact form, a zuMesh. The reader keeps each point once with three point ids per
// facet from the start (a mesh names every vertex in each facet that uses it), reads a large
// binary file on two threads, and makes the mesh's arrays in place. One reader serves one load.
#pragma once

#include <climits>
#include <cstdint>
#include <cstdio>
#include <memory>

#include "stl/zuPoint3.h"

class zuMesh;
class zuReadModel;
class zuTwoThreads;

class zuReadSTL
{
  public:
    enum class Format { none, binary, ascii };

    // Counts stay below INT_MAX with three vertices per facet.
    static constexpr int kMaxFacets = INT_MAX / 3 - 1;

    zuReadSTL();
    zuReadSTL(const zuReadSTL&) = delete;
    zuReadSTL& operator=(const zuReadSTL&) = delete;
    virtual ~zuReadSTL();

    // Reads the model from file, a regular file the caller opened for reading on path
    // (UTF-8; kept for the text reader's messages), in place of any model held before. Read
    // takes the file over and never opens the path again; it closes it at once, except that
    // a binary file's facet normals are read again, from a handle of the reader's own, once
    // the weld is done (or when the mesh is asked for), so that the weld's scratch space and
    // the normals are never held together. Returns facetCount (0: nothing usable); ReadError
    // tells a file that could not be read from one without facets.
    int Read(const char* path, std::FILE* file);

    // Merges vertices closer than tolerance and drops facets that collapse; returns
    // facetCount. A binary model's normals are read at the end; when the file no longer gives
    // what it gave (changed or cut short meanwhile), the model is dropped and ReadError tells.
    int WeldVertices(double tolerance);

    // Adds a facet to a model built here facet by facet (the text path, or a caller's own);
    // returns the new facet's index, or -1 for a degenerate triangle (nothing is added) and
    // on a reader that holds a binary file's model or a finished mesh.
    int AddFacet(const zuPoint3& p0, const zuPoint3& p1, const zuPoint3& p2,
                 const zuPoint3& fileNormal);

    // The model in its compact form, made on the first call (before a weld every corner is a
    // vertex of its own). Throws std::bad_alloc. Should a binary file no longer give its
    // normals, the mesh is empty and ReadError tells why.
    const zuMesh& Mesh() const;
    // The same mesh handed over; the reader holds no model afterwards. Throws std::bad_alloc.
    std::shared_ptr<zuMesh> TakeMesh();
    // Holds a model made elsewhere, as if it had been read and welded.
    void SetMesh(std::shared_ptr<zuMesh> mesh);

    // Between the read and the weld: how many facets the read turned to follow their file
    // normal (see zuMesh::FlippedFacets), and a facet's corners in drawing order with its unit
    // normal (a binary file's normals come after the weld: the corners' own normal then).
    int FlippedFacets() const;
    void ReadFacet(int facet, float corners[9], float normal[3]) const;
    // The corners of count facets from first on, nine floats each, as ReadFacet gives them.
    void ReadCornerRun(int first, int count, float* corners) const;

    // Bounding box of the vertices in use; false when there are none.
    bool Bounds(zuPoint3& min, zuPoint3& max) const;

    // The tolerance a document welds with: requested, but never more than 1e-5 of the
    // diagonal of the vertices' bounding box, so models stored in metres keep their detail.
    double WeldTolerance(double requested) const;

    // Which path the last Read took (none: the file could not be read).
    Format LastFormat() const { return format; }
    // The facet count the first header of the last binary Read gives (read as unsigned), -1
    // when that Read was not binary or the file had no header.
    long long PromisedFacets() const { return promisedFacets; }
    // errno of the read that failed during the last Read (EISDIR or EINVAL for a file that
    // is not a regular one, ESTALE for a binary file that changed before its normals were
    // read back), 0 when every read succeeded.
    int ReadError() const;
    // The whole records a binary file holds along its chain of images, which Read reads.
    int64_t RecordsHeld() const { return recordsHeld; }

    // Progress of Read and WeldVertices, told now and then with the share done (0 to 1) of the
    // stage, always from the thread that called them. The callback returns false to stop:
    // Read keeps the facets read so far (the file's first ones), the weld leaves the model as
    // it was, and Cancelled() is true. Without a callback nothing is told.
    enum class Stage { read, weld };
    using ProgressCallback = bool (*)(void* context, Stage stage, double done);
    void SetProgress(ProgressCallback callback, void* context)
    {
        progress = callback;
        progressContext = context;
    }
    bool Cancelled() const { return cancelled; }

    // A model that is only measured, never drawn, needs no facet normals: without them a
    // binary file is read once and the mesh holds none (zuMesh::Normals() is then empty).
    // Applies from the next Read on.
    void SetNormalsWanted(bool wanted) { normalsWanted = wanted; }

    // Corners (three per facet) until the model is welded, then the welded vertices.
    int vertexCount = 0;
    int facetCount = 0;

  private:
    int ReadBinary(int fd, int64_t fileSize);
    int ReadAscii(const char* path, std::FILE* file);
    // Tells the callback (there must be one); false when it asked to stop.
    bool Report(Stage stage, double done);
    // Sets the counters from the model.
    int Counted();

    Format format = Format::none;
    bool normalsWanted = true;
    int readError = 0;
    long long promisedFacets = -1;
    int64_t recordsHeld = 0;
    ProgressCallback progress = nullptr;
    void* progressContext = nullptr;
    bool cancelled = false;
    // The second thread large steps are shared with, kept while the reader lives.
    std::unique_ptr<zuTwoThreads> threads;
    // Held by pointer: making the mesh on demand completes the model even through a const
    // reader (the model the reader stands for does not change).
    std::unique_ptr<zuReadModel> model;
};
