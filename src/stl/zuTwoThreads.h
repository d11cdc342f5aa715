// zuTwoThreads: a second thread for the reader's large arrays, kept for the reader's life (a
// thread started for every step would cost more than many of the steps). Work is shared in two
// parts: the second runs on the helper thread while the first runs on the caller's, so that
// progress is told and stops are asked for on the caller's thread alone. Parts never share
// work again themselves.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

class zuTwoThreads
{
  public:
    zuTwoThreads() = default;
    ~zuTwoThreads();
    zuTwoThreads(const zuTwoThreads&) = delete;
    zuTwoThreads& operator=(const zuTwoThreads&) = delete;

    // Whether work items are worth a second thread (and the machine has a second core).
    static bool Pay(std::size_t work);

    // Runs second on the helper thread and first on this one, then waits for second, calling
    // waiting (when given) every few milliseconds meanwhile. An exception from either part is
    // passed on once both have ended. Without a thread to be had, second runs after first.
    void Run(const std::function<void()>& first, const std::function<void()>& second,
             const std::function<void()>& waiting = {});

    // Runs part(0, 0, half) and part(1, half, n), the second part on the helper thread when
    // half is below n.
    template <class Part> void Halves(std::size_t n, std::size_t half, const Part& part)
    {
        if (half >= n) {
            part(0, std::size_t{0}, n);
            return;
        }
        Run([&] { part(0, std::size_t{0}, half); }, [&] { part(1, half, n); });
    }

    // Runs part(begin, end) over [0, n), in two halves when that pays.
    template <class Part> void InHalves(std::size_t n, const Part& part)
    {
        Halves(n, Pay(n) ? n / 2 : n,
               [&](int, std::size_t begin, std::size_t end) { part(begin, end); });
    }

  private:
    void Serve();

    std::thread helper;
    std::mutex mutex;
    std::condition_variable wake;     // the helper waits here for a part
    std::condition_variable finished; // the caller waits here for the helper's part
    const std::function<void()>* part = nullptr;
    bool done = false;
    bool quit = false;
    std::exception_ptr failure;
};
