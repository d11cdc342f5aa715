/*
 * Keeps one helper thread that waits on wake for a part, runs that part outside the lock and then
 * signals finished. Run starts the helper on first use, hands it second and runs first itself. It
 * then waits, calling waiting every 5 ms if given, and once both parts have ended it rethrows the
 * first exception caught from first, waiting or the helper, in that order.
 */
#include "stl/zuTwoThreads.h"

#include <chrono>
#include <system_error>

namespace
{

// Below this many items a second thread costs more than it saves.
constexpr std::size_t kThreadWork = std::size_t{1} << 15;

} // namespace

zuTwoThreads::~zuTwoThreads()
{
    {
        const std::lock_guard<std::mutex> lock(mutex);
        // quit is set under the lock so that the helper cannot miss it between checking its
        // predicate and starting to wait.
        quit = true;
    }
    wake.notify_one();
    if (helper.joinable())
        helper.join();
}

bool zuTwoThreads::Pay(std::size_t work)
{
    static const bool twoCores = std::thread::hardware_concurrency() >= 2;
    return twoCores && work >= kThreadWork;
}

void zuTwoThreads::Serve()
{
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
        wake.wait(lock, [this] { return part != nullptr || quit; });
        // A part that is still pending is run even after quit is set; the helper exits only when
        // no part is left.
        if (part == nullptr)
            return;
        // Only the pointer is held, because Run keeps its caller's second alive until done is set.
        const std::function<void()>* mine = part;
        lock.unlock();
        std::exception_ptr thrown;
        try {
            (*mine)();
        } catch (...) {
            thrown = std::current_exception();
        }
        lock.lock();
        failure = thrown;
        part = nullptr;
        done = true;
        finished.notify_one();
    }
}

void zuTwoThreads::Run(const std::function<void()>& first, const std::function<void()>& second,
                       const std::function<void()>& waiting)
{
    if (!helper.joinable()) {
        try {
            helper = std::thread([this] { Serve(); });
        } catch (const std::system_error&) {
            // No thread to be had: one after the other.
            first();
            second();
            return;
        }
    }
    {
        const std::lock_guard<std::mutex> lock(mutex);
        part = &second;
        done = false;
        failure = nullptr;
    }
    wake.notify_one();
    std::exception_ptr thrown;
    try {
        first();
    } catch (...) {
        thrown = std::current_exception();
    }
    std::unique_lock<std::mutex> lock(mutex);
    while (!done) {
        if (!waiting) {
            finished.wait(lock, [this] { return done; });
            break;
        }
        // Returns as soon as done is set, or after 5 ms so that waiting can run on the caller's
        // thread.
        if (finished.wait_for(lock, std::chrono::milliseconds(5), [this] { return done; }))
            break;
        lock.unlock();
        try {
            waiting();
        } catch (...) {
            if (!thrown)
                thrown = std::current_exception();
        }
        lock.lock();
    }
    if (!thrown)
        thrown = failure;
    lock.unlock();
    if (thrown)
        std::rethrow_exception(thrown);
}
