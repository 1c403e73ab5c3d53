/*
 * Counts heap allocations per thread. When ZORLUP_COUNT_ALLOCATIONS is set, the C allocation
 * functions are replaced by versions that note each call and then forward to glibc's __libc_ entry
 * points. A live AllocationCounter switches the noting on for its own thread only.
 */
#include "AllocationCounter.h"

#include <cstdlib>

namespace
{
// These are thread_local, so allocations made on other threads never reach a counter.
thread_local bool counting = false;
thread_local std::size_t allocations = 0;

// This goes unused when counting is compiled out.
[[maybe_unused]] void noteAllocation()
{
    if (counting)
        ++allocations;
}
} // namespace

#if ZORLUP_COUNT_ALLOCATIONS

extern "C"
{
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);

void* malloc(std::size_t size)
{
    noteAllocation();
    return __libc_malloc(size);
}

void* calloc(std::size_t count, std::size_t size)
{
    noteAllocation();
    return __libc_calloc(count, size);
}

// Every realloc call counts, whether or not it moves the block.
void* realloc(void* memory, std::size_t size)
{
    noteAllocation();
    return __libc_realloc(memory, size);
}

void* aligned_alloc(std::size_t alignment, std::size_t size)
{
    noteAllocation();
    return __libc_memalign(alignment, size);
}

void* memalign(std::size_t alignment, std::size_t size)
{
    noteAllocation();
    return __libc_memalign(alignment, size);
}

int posix_memalign(void** result, std::size_t alignment, std::size_t size)
{
    noteAllocation();
    *result = __libc_memalign(alignment, size);
    // posix_memalign reports failure through its return value, not through the pointer alone.
    return *result != nullptr ? 0 : 12; // ENOMEM
}
}

bool AllocationCounter::isAvailable() { return true; }

#else

bool AllocationCounter::isAvailable() { return false; }

#endif

// The count is reset before counting is switched on, so count() covers only this counter's
// lifetime.
AllocationCounter::AllocationCounter()
{
    allocations = 0;
    counting = true;
}

AllocationCounter::~AllocationCounter() { counting = false; }

std::size_t AllocationCounter::count() const { return allocations; }
