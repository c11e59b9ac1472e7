#include "compose/parallel/foreachindex.h"

#include <csignal>
#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <limits>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// The signals a thread's own fault raises in it, which no thread may block.
constexpr int FaultSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGABRT, SIGSYS};

// Blocks every other signal in the calling thread.
void TakeNoSignals()
{
    sigset_t signals;
    sigfillset(&signals);
    for (int fault : FaultSignals)
        sigdelset(&signals, fault);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
}

} // namespace

void ForEachIndex(std::size_t count, const std::function<void(std::size_t)>& work, std::size_t indexesPerThread)
{
    const std::size_t wanted = count / std::max<std::size_t>(indexesPerThread, 1);
    const std::size_t threads =
        std::clamp<std::size_t>(std::min<std::size_t>(std::thread::hardware_concurrency(), wanted), 1, 64);

    std::atomic<std::size_t> next = 0;
    std::mutex failing;
    std::size_t failedAt = std::numeric_limits<std::size_t>::max();
    std::exception_ptr failure;
    const auto loop = [&] {
        for (std::size_t index; (index = next.fetch_add(1)) < count;) {
            try {
                work(index);
            } catch (...) {
                const std::lock_guard lock(failing);
                if (index < failedAt) {
                    failedAt = index;
                    failure = std::current_exception();
                }
                next = count;
            }
        }
    };
    {
        std::vector<std::jthread> others;
        others.reserve(threads - 1);
        try {
            for (std::size_t thread = 1; thread < threads; ++thread)
                others.emplace_back([&loop] {
                    TakeNoSignals();
                    loop();
                });
        } catch (const std::system_error&) {
            // No more threads to be had: those started and this one do it all.
        }
        loop();
    }
    if (failure)
        std::rethrow_exception(failure);
}
