// The owner of a block from malloc, for memory that C interfaces hand over to be freed with free().
#pragma once
#include <cstdlib>
#include <memory>

struct FreeDeleter {
    void operator()(void* block) const { free(block); }
};
template <typename T>
using MallocPtr = std::unique_ptr<T, FreeDeleter>;
