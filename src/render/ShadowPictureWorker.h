// Draws the floor shadow's picture on a thread of its own, in an offscreen context of its
// own, while the view's thread draws the reflection: the software rasteriser works a context's
// draws through one at a time, so two contexts are what lets a second core help a frame.
// The worker keeps each face's positions and triangle corners in buffers of its context and
// reads the faces only while a job runs; the caller leaves them alone until Wait returns.
#pragma once

#include "render/ShadowPicture.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

class ShadowPictureWorker
{
  public:
    // nullptr when there is no second core to draw on or no thread to be had.
    static std::unique_ptr<ShadowPictureWorker> Create();
    ~ShadowPictureWorker();
    ShadowPictureWorker(const ShadowPictureWorker&) = delete;
    ShadowPictureWorker& operator=(const ShadowPictureWorker&) = delete;

    // Whether the worker draws face: only faces made of triangles are drawn from its buffers.
    static bool CanDraw(const COPGLFace& face);

    // Starts drawing job under the given projection and model-view (the frame's, as the view's
    // context holds them). At most one job runs; Wait for it before the next.
    void Start(const ShadowJob& job, const float projection[16], const float modelView[16]);
    // The picture of the job started last; false when the worker could not draw it (no
    // context, or no memory), and then the caller draws it itself.
    bool Wait(ReducedPicture& out);

  private:
    struct Resources;
    ShadowPictureWorker();
    void Run();
    bool Draw();

    std::mutex mutex;
    std::condition_variable changed;
    bool jobWaiting = false;
    bool jobDone = false;
    bool stopping = false;
    bool drawn = false;
    ShadowJob job;
    float projection[16] = {};
    float modelView[16] = {};
    ReducedPicture picture;
    // Touched by the worker thread only.
    std::unique_ptr<Resources> resources;
    std::thread thread;
};
