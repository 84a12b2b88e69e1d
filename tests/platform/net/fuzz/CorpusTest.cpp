// The decoder fuzzer's checks on a fixed corpus, so every build runs them and not only the slow,
// clang-built fuzzing run: every sample message through each mode, then pseudo-random inputs.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "../SampleMessages.h"
#include "platform/net/Protocol.h"

extern "C" int LLVMFuzzerInitialize(int*, char***);
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

using namespace kestrel::net;

TEST(DecodeFuzzCorpus, EveryKindAndThousandsOfMutationsPassTheRoundTripInBothDirections) {
    LLVMFuzzerInitialize(nullptr, nullptr);
    const std::vector<Message> samples = test::SampleMessages();
    for (const Message& m : samples) {
        std::vector<uint8_t> input = Encode(m);
        input.insert(input.begin(), 0);  // raw bytes: the message as it is
        LLVMFuzzerTestOneInput(input.data(), input.size());
        // Its body behind the header of every kind, so each decoder also reads the other layouts.
        for (unsigned kind = 0; kind < 256; ++kind) {
            std::vector<uint8_t> swapped = {1, static_cast<uint8_t>(kind)};
            swapped.insert(swapped.end(), input.begin() + 3, input.end());
            LLVMFuzzerTestOneInput(swapped.data(), swapped.size());
        }
    }
    // A fixed xorshift stream: the same inputs on every run, spread over every mode.
    uint64_t state = 0x9E3779B97F4A7C15ull;
    auto next = [&] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };
    std::vector<uint8_t> input;
    for (int i = 0; i < 20000; ++i) {
        input.resize(next() % 160);
        for (uint8_t& b : input) b = static_cast<uint8_t>(next());
        LLVMFuzzerTestOneInput(input.data(), input.size());
    }
    SUCCEED() << "a failed check traps with the input on stderr";
}
