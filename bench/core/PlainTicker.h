#pragma once
// The plain side of the dispatch benchmark: an interface with virtual calls, defined in its own file
// like a game's classes would be, so the loop calls through the vtable instead of inlining the body.
#include <memory>

struct PlainBase {
    virtual ~PlainBase() = default;
    virtual void Update() = 0;
    virtual void Fire() = 0;
    float timer = 0.0f;
};

std::unique_ptr<PlainBase> MakePlainTicker();
long PlainChecksum(const PlainBase& b);
