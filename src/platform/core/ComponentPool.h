#pragma once
#include <cstddef>
#include <vector>

namespace kestrel {

/// Memory for the components of one type, in slabs, so that components the per-frame loops visit one
/// after another also sit one after another in memory however their objects were created.
class ComponentPool {
public:
    ComponentPool(size_t size, size_t align);
    ~ComponentPool();
    ComponentPool(const ComponentPool&) = delete;
    ComponentPool& operator=(const ComponentPool&) = delete;

    void* Allocate();
    void Free(void* p);
    /// Components the slabs taken so far can hold.
    size_t capacity() const { return slabs_.size() * kPerSlab; }

private:
    static constexpr size_t kPerSlab = 256;
    size_t stride_;
    size_t align_;
    std::vector<void*> slabs_;
    std::vector<void*> free_;
    size_t usedInLastSlab_ = kPerSlab;
};

} // namespace kestrel
