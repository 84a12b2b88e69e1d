#include "platform/core/ComponentPool.h"

#include <new>

namespace kestrel {

ComponentPool::ComponentPool(size_t size, size_t align)
    : stride_((size + align - 1) / align * align), align_(align < alignof(std::max_align_t) ? alignof(std::max_align_t) : align) {}

ComponentPool::~ComponentPool() {
    for (void* s : slabs_) ::operator delete(s, std::align_val_t(align_));
}

void* ComponentPool::Allocate() {
    if (!free_.empty()) {
        // Reuse the most recently freed slot: it is the one most likely still in cache.
        void* p = free_.back();
        free_.pop_back();
        return p;
    }
    if (usedInLastSlab_ == kPerSlab) {
        slabs_.push_back(::operator new(stride_ * kPerSlab, std::align_val_t(align_)));
        usedInLastSlab_ = 0;
        // Room for every slot to come back, taken with the slab: freeing a component never allocates.
        free_.reserve(slabs_.size() * kPerSlab);
    }
    return static_cast<char*>(slabs_.back()) + stride_ * usedInLastSlab_++;
}

void ComponentPool::Free(void* p) { free_.push_back(p); }

} // namespace kestrel
