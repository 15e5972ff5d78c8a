/*
 * Counts heap allocations per thread by sending every allocating entry point through
 * noteAllocation, which adds to a thread-local count only while that thread is armed. In a
 * sanitizer build it counts through the sanitizer's allocation hooks. Otherwise it defines malloc,
 * calloc, realloc, the aligned forms and every operator new and delete itself, and hands each call
 * to glibc's __libc_ functions. Frees are passed on but never counted, so the count only grows,
 * and callers take the difference between two readings.
 */
#include "AllocationCounter.h"

#include <cstddef>
#include <cstdlib>
#include <new>

namespace
{
    // Plain thread_locals in the executable: reading them needs no allocation,
    // so the allocator itself can consult them.
    thread_local bool armed = false;
    // Never reset. A thread's total keeps growing, and countAllocations subtracts an earlier
    // reading.
    thread_local std::int64_t counted = 0;

    // Runs inside malloc itself, so it must neither allocate nor call back into the allocator.
    inline void noteAllocation() noexcept
    {
        if (armed)
            ++counted;
    }
}

void AllocationCounter::arm() noexcept                        { armed = true; }
void AllocationCounter::disarm() noexcept                     { armed = false; }
std::int64_t AllocationCounter::countedOnThisThread() noexcept { return counted; }

#if VORNIQUE_COUNT_WITH_SANITIZER_HOOKS

#include <sanitizer/allocator_interface.h>

namespace
{
    // Only allocations are counted. The free hook is needed by the install call but does nothing.
    void onAllocation (const volatile void*, std::size_t)  { noteAllocation(); }
    void onDeallocation (const volatile void*)             {}

    // Installed before main, so every allocation of the tests passes the hook.
    [[maybe_unused]] const int hooksInstalled = __sanitizer_install_malloc_and_free_hooks (onAllocation, onDeallocation);
}

#else

// The global allocator, replaced: each allocating entry point notes the
// allocation, then hands the work to glibc's own allocator.
extern "C"
{
    // The replacements forward to these glibc entry points instead of to malloc, so they do not
    // call back into themselves.
    void* __libc_malloc (std::size_t);
    void* __libc_calloc (std::size_t, std::size_t);
    void* __libc_realloc (void*, std::size_t);
    void* __libc_memalign (std::size_t, std::size_t);
    void  __libc_free (void*);

    void* malloc (std::size_t size) noexcept
    {
        noteAllocation();
        return __libc_malloc (size);
    }

    void* calloc (std::size_t count, std::size_t size) noexcept
    {
        noteAllocation();
        return __libc_calloc (count, size);
    }

    // Counted once per call, whether the block grows, shrinks or starts out null.
    void* realloc (void* block, std::size_t size) noexcept
    {
        noteAllocation();
        return __libc_realloc (block, size);
    }

    void* memalign (std::size_t alignment, std::size_t size) noexcept
    {
        noteAllocation();
        return __libc_memalign (alignment, size);
    }

    void* aligned_alloc (std::size_t alignment, std::size_t size) noexcept
    {
        noteAllocation();
        return __libc_memalign (alignment, size);
    }

    int posix_memalign (void** result, std::size_t alignment, std::size_t size) noexcept
    {
        noteAllocation();

        // Alignment must be a power of two and at least pointer-sized. For example, 16 passes,
        // while 12 fails because 12 & 11 is 8. The call is counted even when it is refused.
        if (alignment < sizeof (void*) || (alignment & (alignment - 1)) != 0)
            return 22; // EINVAL

        void* block = __libc_memalign (alignment, size);

        // On failure, *result is left as it was and only the error code reports it.
        if (block == nullptr)
            return 12; // ENOMEM

        *result = block;
        return 0;
    }

    // Frees are never counted.
    void free (void* block) noexcept
    {
        __libc_free (block);
    }
}

namespace
{
    void* allocateOrThrow (std::size_t size)
    {
        noteAllocation();

        // A request for 0 bytes asks for 1, so each call still returns a distinct non-null block.
        if (void* block = __libc_malloc (size == 0 ? 1 : size))
            return block;

        throw std::bad_alloc();
    }

    void* allocateAlignedOrThrow (std::size_t size, std::align_val_t alignment)
    {
        noteAllocation();

        if (void* block = __libc_memalign ((std::size_t) alignment, size == 0 ? 1 : size))
            return block;

        throw std::bad_alloc();
    }

    // The nothrow forms return null instead of throwing bad_alloc.
    void* allocateOrNull (std::size_t size) noexcept
    {
        noteAllocation();
        return __libc_malloc (size == 0 ? 1 : size);
    }

    void* allocateAlignedOrNull (std::size_t size, std::align_val_t alignment) noexcept
    {
        noteAllocation();
        return __libc_memalign ((std::size_t) alignment, size == 0 ? 1 : size);
    }
}

// Each new or new[] counts as one allocation, whatever its size.
void* operator new (std::size_t size)                                               { return allocateOrThrow (size); }
void* operator new[] (std::size_t size)                                             { return allocateOrThrow (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept               { return allocateOrNull (size); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept             { return allocateOrNull (size); }
void* operator new (std::size_t size, std::align_val_t a)                           { return allocateAlignedOrThrow (size, a); }
void* operator new[] (std::size_t size, std::align_val_t a)                         { return allocateAlignedOrThrow (size, a); }
void* operator new (std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept   { return allocateAlignedOrNull (size, a); }
void* operator new[] (std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept { return allocateAlignedOrNull (size, a); }

// Every delete goes to __libc_free, whatever its size or alignment, because glibc frees both
// malloc and memalign blocks with the same call.
void operator delete (void* block) noexcept                                         { __libc_free (block); }
void operator delete[] (void* block) noexcept                                       { __libc_free (block); }
void operator delete (void* block, std::size_t) noexcept                            { __libc_free (block); }
void operator delete[] (void* block, std::size_t) noexcept                          { __libc_free (block); }
void operator delete (void* block, const std::nothrow_t&) noexcept                  { __libc_free (block); }
void operator delete[] (void* block, const std::nothrow_t&) noexcept                { __libc_free (block); }
void operator delete (void* block, std::align_val_t) noexcept                       { __libc_free (block); }
void operator delete[] (void* block, std::align_val_t) noexcept                     { __libc_free (block); }
void operator delete (void* block, std::size_t, std::align_val_t) noexcept          { __libc_free (block); }
void operator delete[] (void* block, std::size_t, std::align_val_t) noexcept        { __libc_free (block); }
void operator delete (void* block, std::align_val_t, const std::nothrow_t&) noexcept   { __libc_free (block); }
void operator delete[] (void* block, std::align_val_t, const std::nothrow_t&) noexcept { __libc_free (block); }

#endif
