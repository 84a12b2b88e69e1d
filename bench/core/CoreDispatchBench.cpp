// Per-frame dispatch cost of the engine against a plain loop of virtual calls doing the same work:
// 10,000 components updated every frame and 10,000 delayed calls pending (each re-arming every second).
// Both sides call code defined in another file, as a game does, so neither loop can inline the work.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "platform/core/Reflect.h"
#include "platform/core/World.h"
#include "PlainTicker.h"

using namespace kestrel;

namespace {
constexpr int kObjects = 10000;
constexpr int kFrames = 500;
constexpr int kRounds = 21; // odd, so the median is one round
constexpr float kDt = 0.02f;

float Work(float x) { return x * 1.0001f + 0.5f; }

class Ticker : public Component {
public:
    float acc = 0.0f;
    int fired = 0;
    void Update() override { acc = Work(acc); }
    void Fire() { ++fired; }
    static void Reflect(TypeInfo<Ticker>& t) { t.invokable("Fire", &Ticker::Fire); }
};


double TimeOurs(long& checksum) {
    TypeRegistry types;
    World world(types, {});
    std::vector<Ticker*> tickers;
    for (int i = 0; i < kObjects; ++i) {
        auto* t = world.CreateGameObject("T")->AddComponent<Ticker>();
        // Spread the first calls over the second so a steady share fires each frame.
        t->InvokeRepeating("Fire", 1.0f + static_cast<float>(i % 50) * kDt, 1.0f);
        tickers.push_back(t);
    }
    world.Frame(kDt); // starts
    auto start = std::chrono::steady_clock::now();
    for (int f = 0; f < kFrames; ++f) world.Frame(kDt);
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    for (auto* t : tickers) checksum += t->fired + static_cast<long>(t->acc);
    return s;
}

double TimePlain(long& checksum) {
    std::vector<std::unique_ptr<PlainBase>> owned;
    std::vector<PlainBase*> list;
    for (int i = 0; i < kObjects; ++i) {
        auto t = MakePlainTicker();
        t->timer = 1.0f + static_cast<float>(i % 50) * kDt;
        list.push_back(t.get());
        owned.push_back(std::move(t));
    }
    auto start = std::chrono::steady_clock::now();
    for (int f = 0; f < kFrames; ++f) {
        for (PlainBase* b : list) b->Update();
        // The same delayed calls, kept the plain way: a countdown per object.
        for (PlainBase* b : list) {
            b->timer -= kDt;
            if (b->timer <= 0.0f) {
                b->timer += 1.0f;
                b->Fire();
            }
        }
    }
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    for (auto& t : owned) checksum += PlainChecksum(*t);
    return s;
}
} // namespace

int main() {
    std::vector<double> ours, plain, ratios;
    long sumOurs = 0, sumPlain = 0;
    // Each round times both sides back to back, so machine noise hits them alike; which goes first
    // alternates. The figure is the median of the rounds' ratios, which a burst of noise on either
    // side in a few rounds does not move.
    for (int r = 0; r < kRounds; ++r) {
        double o, p;
        if (r % 2 == 0) {
            o = TimeOurs(sumOurs);
            p = TimePlain(sumPlain);
        } else {
            p = TimePlain(sumPlain);
            o = TimeOurs(sumOurs);
        }
        ours.push_back(o);
        plain.push_back(p);
        ratios.push_back(o / p);
    }
    double bestOurs = *std::min_element(ours.begin(), ours.end());
    double bestPlain = *std::min_element(plain.begin(), plain.end());
    std::sort(ratios.begin(), ratios.end());
    const double median = ratios[ratios.size() / 2];
    std::printf("core_dispatch: %d components, %d pending delayed calls, %d frames, %d rounds\n", kObjects, kObjects,
                kFrames, kRounds);
    std::printf("  ours  %.3f ms/frame (best)\n  plain %.3f ms/frame (best)\n", bestOurs * 1e3 / kFrames,
                bestPlain * 1e3 / kFrames);
    std::printf("  round ratios %.3f .. %.3f\n", ratios.front(), ratios.back());
    std::printf("  checksums %ld %ld\n", sumOurs, sumPlain);
    std::printf("ratio core_dispatch %.3f\n", median);
    return 0;
}
