#pragma once

#include <cstddef>

// Counts heap allocations (malloc, calloc, realloc, aligned allocations and
// therefore every operator new) made on the calling thread while it lives.
// The test binary interposes the C allocator to feed it; sanitizer builds
// bring their own allocator, so there the counter is unavailable.
class AllocationCounter
{
public:
    static bool isAvailable();

    AllocationCounter();
    ~AllocationCounter();

    std::size_t count() const;

    AllocationCounter(const AllocationCounter&) = delete;
    AllocationCounter& operator=(const AllocationCounter&) = delete;
};
