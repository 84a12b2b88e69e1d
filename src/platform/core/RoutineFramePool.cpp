/*
 * Serves routine frames from per-size free lists and falls back to the heap when a pool can't
 * supply one. Allocate picks a class, lets Grow carve a slab if its list is empty, and stamps the
 * header; Free reads that header to find the way back, through Give or straight to the heap. The
 * pool owns itself: whichever of Close and the last Give leaves it closed with no block out
 * deletes it.
 */
#include "platform/core/RoutineFramePool.h"

#include <new>

namespace kestrel {

RoutineFramePool* RoutineFramePool::Create() { return new RoutineFramePool(); }

// Room for all 20 possible slabs, so push_back in Grow never reallocates and cannot throw while a
// new slab is still unrecorded.
RoutineFramePool::RoutineFramePool() { slabs_.reserve(kClasses * kMaxSlabs); }

RoutineFramePool::~RoutineFramePool() {
    for (void* slab : slabs_) ::operator delete(slab);
}

int RoutineFramePool::ClassFor(std::size_t bytes) {
    // The header counts towards the class: if it takes 16 bytes, a 112-byte frame fits the 128
    // class and a 113-byte one needs 256.
    const std::size_t block = bytes + sizeof(Header);
    for (std::size_t c = 0; c < kClasses; ++c)
        if (block <= kClassBytes[c]) return static_cast<int>(c);
    return -1;
}

bool RoutineFramePool::Grow(std::size_t sizeClass) {
    if (slabCount_[sizeClass] == kMaxSlabs) return false;
    const std::size_t bytes = kClassBytes[sizeClass];
    char* slab = static_cast<char*>(::operator new(bytes * kBlocksPerSlab));
    slabs_.push_back(slab);
    ++slabCount_[sizeClass];
    // Pushed last to first, so the list hands blocks out in address order.
    for (std::size_t i = kBlocksPerSlab; i-- > 0;) {
        auto* block = reinterpret_cast<FreeBlock*>(slab + i * bytes + sizeof(Header));
        block->next = free_[sizeClass];
        free_[sizeClass] = block;
    }
    return true;
}

void* RoutineFramePool::Allocate(std::size_t bytes) {
    const int c = ClassFor(bytes);
    if (c < 0 || closed_ || (!free_[static_cast<std::size_t>(c)] && !Grow(static_cast<std::size_t>(c))))
        return AllocateUnpooled(bytes);
    const auto sizeClass = static_cast<std::size_t>(c);
    FreeBlock* block = free_[sizeClass];
    free_[sizeClass] = block->next;
    auto* header = reinterpret_cast<Header*>(reinterpret_cast<char*>(block) - sizeof(Header));
    header->pool = this;
    header->sizeClass = static_cast<uint32_t>(sizeClass);
    ++out_;
    return block;
}

void* RoutineFramePool::AllocateUnpooled(std::size_t bytes) {
    auto* header = static_cast<Header*>(::operator new(bytes + sizeof(Header)));
    // A null pool sends Free to the heap; such frames are not in out_ and never delay the pool's
    // deletion.
    header->pool = nullptr;
    header->sizeClass = 0;
    return header + 1;
}

void RoutineFramePool::Free(void* frame) noexcept {
    if (!frame) return;
    Header* header = static_cast<Header*>(frame) - 1;
    if (header->pool) header->pool->Give(header);
    else ::operator delete(header);
}

void RoutineFramePool::Give(Header* header) noexcept {
    --out_;
    if (closed_) {
        if (out_ == 0) delete this;
        return;
    }
    auto* block = reinterpret_cast<FreeBlock*>(header + 1);
    // The link overwrites the start of the dead frame, not the header, so sizeClass is still
    // readable.
    block->next = free_[header->sizeClass];
    free_[header->sizeClass] = block;
}

void RoutineFramePool::Close() noexcept {
    closed_ = true;
    // The memory stays in slabs_ until the destructor releases it.
    free_.fill(nullptr);
    if (out_ == 0) delete this;
}

std::size_t RoutineFramePool::FreeCount() const {
    std::size_t n = 0;
    for (const FreeBlock* b : free_)
        for (; b; b = b->next) ++n;
    return n;
}

} // namespace kestrel
