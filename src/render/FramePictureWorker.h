// Draws whole frames of a view's scene offscreen on a thread of its own, so that the window keeps
// answering while a big model is drawn: the view hands over a copy of its scene
// (COPGLRender::CloneScene), goes on, and shows the picture once it is told it is done. A new
// picture, or Abandon, stops the one under way at its next part. The picture is the very one the
// view's own context would draw.
#pragma once

#include "render/COPGLRender.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class FramePictureWorker
{
  public:
    // Called on the worker's thread when a picture is done (not for abandoned ones), with the
    // number its Start returned.
    using DoneCallback = std::function<void(std::uint64_t picture)>;

    // nullptr when no thread can be had.
    static std::unique_ptr<FramePictureWorker> Create(DoneCallback done);
    ~FramePictureWorker();
    FramePictureWorker(const FramePictureWorker&) = delete;
    FramePictureWorker& operator=(const FramePictureWorker&) = delete;

    // Starts drawing scene at its viewport's size with its camera as it stands; abandons the
    // picture under way. Returns the new picture's number. A lean picture is drawn in one
    // context, in small parts: it holds some 25 MB less while it is drawn and takes longer
    // (a few tenths of a second at a million facets, seconds at ten million).
    std::uint64_t Start(std::unique_ptr<COPGLRender> scene, bool lean = false);
    // Stops the picture under way (or waiting) at its next part.
    void Abandon();
    // Takes the picture with this number once it is done, and how long it took to draw; false
    // when it is not (or another one was started since).
    bool Take(std::uint64_t picture, COPGLRender::KeptPicture& out, double* milliseconds = nullptr);
    // Whether a picture is waiting or under way.
    bool Busy() const;

  private:
    explicit FramePictureWorker(DoneCallback done);
    void Run();

    DoneCallback done;
    mutable std::mutex mutex;
    std::condition_variable changed;
    std::unique_ptr<COPGLRender> waiting;
    std::uint64_t waitingNumber = 0;
    bool waitingLean = false;
    std::uint64_t runningNumber = 0;
    std::uint64_t lastNumber = 0;
    std::uint64_t doneNumber = 0;
    COPGLRender::KeptPicture donePicture;
    double doneMilliseconds = 0.0;
    bool stopping = false;
    std::atomic<bool> abandon{false};
    // Touched by the worker's thread only: the renderer that draws, kept from picture to picture
    // so that its shadow worker and the code the rasteriser built for it stay.
    std::unique_ptr<COPGLRender> drawing;
    std::thread thread;
};
