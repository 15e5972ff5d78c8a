#pragma once

#include <cstdint>

/** Counts heap allocations (the malloc family and every form of operator new)
    made by one thread while it is armed. Allocations made by other threads at
    the same time are never counted, so helper threads may allocate freely.

    In a plain build the counter replaces the global allocator; under
    AddressSanitizer or ThreadSanitizer, which own the allocator, it counts
    through the sanitizer's allocation hooks instead.
*/
namespace AllocationCounter
{
    /** Starts counting the calling thread's allocations. */
    void arm() noexcept;

    /** Stops counting the calling thread's allocations. */
    void disarm() noexcept;

    /** How many allocations the calling thread made while armed, in all. */
    std::int64_t countedOnThisThread() noexcept;

    /** Runs fn with the calling thread armed; returns the allocations it made. */
    template <typename Fn>
    std::int64_t countAllocations (Fn&& fn)
    {
        struct DisarmOnExit { ~DisarmOnExit() { disarm(); } };

        const auto before = countedOnThisThread();
        {
            arm();
            DisarmOnExit disarmOnExit;
            fn();
        }
        return countedOnThisThread() - before;
    }
}
