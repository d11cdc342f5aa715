// Two-part work for the reader's large arrays: the second part runs on a thread of its own
// while the first runs on the caller's, so that progress is told and stops are asked for on
// the caller's thread alone.
#pragma once

#include <cstddef>
#include <functional>

// Whether work items are worth a second thread (and the machine has a second core).
bool zuTwoThreadsPay(std::size_t work);

// Runs second on a new thread and first on this one, then waits for second, calling waiting
// (when given) every few milliseconds meanwhile. An exception from either part is passed on
// once both have ended. Without a thread to be had, second runs after first on this thread.
void zuRunTwo(const std::function<void()>& first, const std::function<void()>& second,
              const std::function<void()>& waiting = {});

// Runs part(begin, end) over [0, n), in two halves on two threads when that pays.
template <class Part> void zuInHalves(std::size_t n, const Part& part)
{
    if (!zuTwoThreadsPay(n)) {
        part(std::size_t{0}, n);
        return;
    }
    zuRunTwo([&] { part(std::size_t{0}, n / 2); }, [&] { part(n / 2, n); });
}
