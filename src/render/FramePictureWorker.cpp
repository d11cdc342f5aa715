/*
 * Draws frames offscreen on one background thread that is fed through a single slot guarded by
 * mutex. Start puts a scene and a fresh number in waiting, Run takes it, draws it and stores the
 * pixels in donePicture under that number, and Take hands them out only if no later Start or
 * Abandon has raised lastNumber. The atomic abandon flag is lent to the renderer's drawState, so a
 * new Start, Abandon or the destructor cuts a drawing short, and Run then drops its result.
 */
#include "render/FramePictureWorker.h"

#include "render/COPGLImageData.h"
#include "render/TriangleParts.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <new>
#include <system_error>
#include <utility>

std::unique_ptr<FramePictureWorker> FramePictureWorker::Create(DoneCallback done)
{
    std::unique_ptr<FramePictureWorker> worker;
    try {
        worker.reset(new FramePictureWorker(std::move(done)));
        // The thread holds a raw pointer, which stays valid because the destructor joins the
        // thread first. If creating the thread throws, the worker is deleted with a thread that is
        // not joinable.
        worker->thread = std::thread([w = worker.get()] { w->Run(); });
    } catch (const std::bad_alloc&) {
        return nullptr;
    } catch (const std::system_error&) {
        return nullptr;
    }
    return worker;
}

FramePictureWorker::FramePictureWorker(DoneCallback done) : done(std::move(done)) {}

FramePictureWorker::~FramePictureWorker()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
        // Setting abandon as well as stopping ends a drawing under way at its next part, so the
        // join does not wait for a whole frame.
        abandon = true;
    }
    changed.notify_all();
    if (thread.joinable())
        thread.join();
}

std::uint64_t FramePictureWorker::Start(std::unique_ptr<COPGLRender> scene, bool lean)
{
    std::uint64_t number;
    {
        std::lock_guard<std::mutex> lock(mutex);
        waiting = std::move(scene);
        waitingLean = lean;
        // Each Start gets the next number. A scene still waiting from an earlier Start is dropped
        // by the move, and its number never completes.
        number = waitingNumber = ++lastNumber;
        abandon = true;
    }
    changed.notify_all();
    return number;
}

void FramePictureWorker::Abandon()
{
    std::lock_guard<std::mutex> lock(mutex);
    waiting.reset();
    waitingNumber = 0;
    // Raising lastNumber without a new picture makes the picture under way fail the check in Run,
    // and makes any picture already done fail Take.
    ++lastNumber;
    abandon = true;
}

bool FramePictureWorker::Take(std::uint64_t picture, COPGLRender::KeptPicture& out,
                              double* milliseconds)
{
    std::lock_guard<std::mutex> lock(mutex);
    // Zero is never a picture number, and doneNumber is reset after a take, so each picture is
    // handed out once. Example: Start returns 3, then 4; Take(3) fails because lastNumber is 4.
    if (picture == 0 || doneNumber != picture || picture != lastNumber)
        return false;
    if (milliseconds != nullptr)
        *milliseconds = doneMilliseconds;
    out = std::move(donePicture);
    donePicture = COPGLRender::KeptPicture();
    doneNumber = 0;
    return true;
}

bool FramePictureWorker::Busy() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return waiting != nullptr || runningNumber != 0;
}

void FramePictureWorker::Run()
{
    for (;;) {
        std::unique_ptr<COPGLRender> scene;
        std::uint64_t number = 0;
        bool lean = false;
        {
            std::unique_lock<std::mutex> lock(mutex);
            runningNumber = 0;
            // runningNumber is cleared before sleeping so that Busy reports idle. Stopping wins
            // even when a scene is waiting.
            changed.wait(lock, [this] { return waiting != nullptr || stopping; });
            if (stopping)
                break;
            scene = std::move(waiting);
            number = runningNumber = waitingNumber;
            lean = waitingLean;
            // abandon is cleared only here, under the lock, so a Start after this point still
            // stops this drawing.
            abandon = false;
        }
        // The renderer that draws is kept from picture to picture, with its shadow worker while
        // the pictures are not lean; the scene comes from the view's copy.
        if (!drawing)
            drawing = std::move(scene);
        else
            drawing->CopySceneFrom(*scene);
        scene.reset();
        drawing->SetShadowWorker(!lean);
        drawing->drawState.partTriangles = lean ? kLeanPartTriangles : kPartTriangles;
        drawing->drawState.abandon = &abandon;
        const int w = drawing->windowInfo.viewportWidth;
        const int h = drawing->windowInfo.viewportHeight;
        const auto start = std::chrono::steady_clock::now();
        std::unique_ptr<COPGLImageData> image = drawing->RenderOffscreen(w, h, 0.0);
        const double milliseconds =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count();
        // An abandoned picture gets no done callback; the loop goes back to waiting.
        if (!image || abandon)
            continue;
        COPGLRender::KeptPicture picture;
        try {
            // The size_t casts keep w*h*4 from overflowing int. A failed allocation simply drops
            // the picture.
            picture.pixels.assign(image->pixels, image->pixels + static_cast<std::size_t>(w) *
                                                                     static_cast<std::size_t>(h) *
                                                                     4);
        } catch (const std::bad_alloc&) {
            continue;
        }
        picture.width = w;
        picture.height = h;
        {
            std::lock_guard<std::mutex> lock(mutex);
            // Checked again under the lock, because a Start or Abandon may have come while the
            // picture was drawn.
            if (number != lastNumber)
                continue;
            donePicture = std::move(picture);
            doneMilliseconds = milliseconds;
            doneNumber = number;
        }
        // Called outside the lock, so the callback can call Take without deadlocking on the
        // non-recursive mutex.
        if (done)
            done(number);
    }
    drawing.reset();
}
