#pragma once
#include <cstdint>
#include <cstring>
#include <string_view>

namespace kestrel {

/// FNV-1a over the bytes of simulation state; equal states give equal hashes on every machine.
class StateHasher {
public:
    void AddBytes(const void* data, size_t n) {
        auto* p = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < n; ++i) {
            h_ ^= p[i];
            h_ *= 0x100000001b3ull;
        }
    }
    void Add(uint64_t v) { AddBytes(&v, sizeof v); }
    void Add(int64_t v) { AddBytes(&v, sizeof v); }
    void Add(uint32_t v) { AddBytes(&v, sizeof v); }
    void Add(int32_t v) { AddBytes(&v, sizeof v); }
    void Add(bool v) { unsigned char c = v ? 1 : 0; AddBytes(&c, 1); }
    void Add(float v) {
        if (v == 0.0f) v = 0.0f; // -0 and +0 are the same state
        uint32_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        Add(bits);
    }
    void Add(std::string_view s) {
        Add(static_cast<uint64_t>(s.size()));
        AddBytes(s.data(), s.size());
    }
    uint64_t value() const { return h_; }

private:
    uint64_t h_ = 0xcbf29ce484222325ull;
};

} // namespace kestrel
