/*
 * Hides the concrete ticker behind a factory, so PlainChecksum's unchecked downcast is valid only
 * for objects that came from MakePlainTicker.
 */
#include "PlainTicker.h"

namespace {
struct PlainTicker final : PlainBase {
    float acc = 0.0f;
    int fired = 0;
    void Update() override { acc = acc * 1.0001f + 0.5f; }
    void Fire() override { ++fired; }
};
} // namespace

std::unique_ptr<PlainBase> MakePlainTicker() { return std::make_unique<PlainTicker>(); }

long PlainChecksum(const PlainBase& b) {
    const auto& t = static_cast<const PlainTicker&>(b);
    return t.fired + static_cast<long>(t.acc);
}
