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

    // Gets ready for the faces of job without drawing a picture: the worker's context, the
    // faces' buffers and the drawing code, so that the first frame need not wait for them.
    // Returns at once; the faces must stay as they are until WaitIdle returns.
    void Prepare(const ShadowJob& job);
    // Returns once no job runs or waits: the faces are the caller's again.
    void WaitIdle();
    // Starts drawing job under the given projection and model-view (the frame's, as the view's
    // context holds them). Wait for it before the next Start.
    void Start(const ShadowJob& job, const float projection[16], const float modelView[16]);
    // The picture of the job started last; false when the worker could not draw it (no
    // context, or no memory), and then the caller draws it itself.
    bool Wait(ReducedPicture& out);

  private:
    struct Resources;
    // A job with the matrices to draw it under; without a picture wanted it only gets ready.
    struct Task {
        ShadowJob job;
        float projection[16] = {};
        float modelView[16] = {};
        bool wantPicture = false;
    };
    ShadowPictureWorker();
    // Hands the task over without waiting: it runs once the task before has finished, and a
    // task posted but not yet taken gives way to it.
    void Post(const ShadowJob& next, bool wantPicture, const float nextProjection[16],
              const float nextModelView[16]);
    void Run();
    bool Draw(const Task& task, ReducedPicture& out);

    std::mutex mutex;
    std::condition_variable changed;
    Task posted;
    bool jobPosted = false;
    bool jobRunning = false;
    // The picture of the last task that wanted one, once it is done, and whether it was drawn.
    bool pictureDone = false;
    bool drawn = false;
    ReducedPicture picture;
    bool stopping = false;
    // Touched by the worker thread only.
    std::unique_ptr<Resources> resources;
    std::thread thread;
};
