// Reading a model on a worker thread: the model named on the command line while the toolkit
// starts and the window is made, and every open or reload of the document, whose interface
// thread meanwhile shows the progress and takes a cancel. The read, the weld, the compact mesh
// and its coarse copies are made on the worker; the document takes the model from there.
#pragma once

#include "app/LoadedModel.h"
#include "platform/sys/Failure.h"
#include "stl/zuReadSTL.h"

#include <chrono>
#include <memory>
#include <string>

namespace ModelPrefetch
{

// What one read gave.
struct Model {
    // The reader (nullptr when no read of the path was in hand, or it was cancelled).
    std::unique_ptr<zuReadSTL> reader;
    // The model as the viewer holds it, or nullptr when there was no memory for it.
    std::shared_ptr<const LoadedModel> model;
    // False when the file could not be read, with the reason in failure (the reader may
    // hold a part).
    bool loaded = false;
    Failure failure;
    // What the read found worth telling although it read the model (LoadModelLikeDocument).
    std::string note;
};

// Starts reading path (as LoadModelLikeDocument does) on a worker thread; a read in hand
// that nobody took is stopped and let go first.
void Start(const std::string& path);

// True while a read of path was started and not yet taken or cancelled.
bool Pending(const std::string& path);
// When the read in hand was started.
std::chrono::steady_clock::time_point StartedAt();

// Waits up to wait for the read in hand to end; true when it has (or there is none).
bool WaitFor(std::chrono::milliseconds wait);

// How far the read in hand has come: stage 0 reading, 1 welding, 2 the mesh and its coarse copies;
// done is the share of the stage (0 to 1).
struct Status {
    int stage = 0;
    double done = 0.0;
};
Status Progress();

// Asks the read in hand to stop and lets it end on its own, without waiting for it.
void Cancel();

// A coarse picture's model of the facets as read, made before the weld when the file is big:
// handed over once (nullptr before it is made, after it was taken, and for small files). The
// weld waits until PreviewShown says it is on show (a second at most).
std::shared_ptr<const LoadedModel> TakePreview();
void PreviewShown();
// Files of fewer facets have no coarse picture before the weld: they are read and welded in
// about the time such a picture takes. Tests of the progress dialog raise it; the value before
// is returned.
long long SetPreviewFrom(long long facets);
// Tests of a cancel while the coarse picture shows, or while the progress dialog shows: the weld
// then waits (after the coarse picture, or right after the read for a file without one) until
// the load is cancelled (half a minute at most), so that the load cannot end first.
void HoldWeldAfterPreview(bool hold);

// When a read of path was started and not yet taken: waits for it and hands it over.
// Otherwise a Model without a reader.
Model Take(const std::string& path);

// Waits for every read nobody took (cancelled ones too) and frees them.
void Discard();

} // namespace ModelPrefetch
