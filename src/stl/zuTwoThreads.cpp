#include "stl/zuTwoThreads.h"

#include <chrono>
#include <exception>
#include <future>
#include <system_error>
#include <thread>

namespace
{

// Below this many items a thread costs more than it saves.
constexpr std::size_t kThreadWork = std::size_t{1} << 15;

} // namespace

bool zuTwoThreadsPay(std::size_t work)
{
    static const bool twoCores = std::thread::hardware_concurrency() >= 2;
    return twoCores && work >= kThreadWork;
}

void zuRunTwo(const std::function<void()>& first, const std::function<void()>& second,
              const std::function<void()>& waiting)
{
    std::future<void> other;
    try {
        other = std::async(std::launch::async, second);
    } catch (const std::system_error&) {
        // No thread to be had: one after the other.
        first();
        second();
        return;
    }
    std::exception_ptr failure;
    try {
        first();
    } catch (...) {
        failure = std::current_exception();
    }
    if (waiting) {
        while (other.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready) {
            try {
                waiting();
            } catch (...) {
                if (!failure)
                    failure = std::current_exception();
            }
        }
    }
    try {
        other.get();
    } catch (...) {
        if (!failure)
            failure = std::current_exception();
    }
    if (failure)
        std::rethrow_exception(failure);
}
