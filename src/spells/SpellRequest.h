// A cast request of the spell engine: 32-bit words whose first word is the
// request's own size in bytes. The common head is 14 words; the per-type
// words P0, P1, ... follow.
#pragma once

#include <cstdint>
#include <vector>

constexpr int32_t kSpellRequestHeadWords = 14;
constexpr int32_t kSpellRequestMaxBytes = 120;
constexpr int32_t kSpellRequestMinBytes = kSpellRequestHeadWords * 4;

// Source and target kinds of the flags word.
enum : int32_t {
    kSpellSourceObject = 0x1,
    kSpellSourceAgent = 0x2,
    kSpellTargetObject = 0x4,
    kSpellTargetAgent = 0x8,
    kSpellSourcePosition = 0x10,
    kSpellTargetPoint = 0x20,
    kSpellTargetMouse = 0x40,
    kSpellSourceNone = 0x100,
    kSpellTargetNone = 0x200,
};

class CSpellRequest {
public:
    // A zeroed request of `bytes` (a multiple of 4 within 56..120).
    explicit CSpellRequest(int32_t bytes = kSpellRequestMinBytes);

    int32_t Size() const { return words[0]; }
    int32_t WordCount() const { return words[0] / 4; }
    int32_t& Type() { return words[1]; }
    int32_t& SourceId() { return words[2]; }
    int32_t& TargetId() { return words[3]; }
    int32_t& Flags() { return words[4]; }
    int32_t& Level() { return words[5]; }
    // Source x, y, z, map (words 6 to 9) and target x, y, z, map (10 to 13).
    int32_t* Source() { return &words[6]; }
    int32_t* Target() { return &words[10]; }
    // Per-type word n (word 14 + n); outside the request's size it is an
    // error of the caller.
    int32_t& P(int32_t n);
    int32_t Word(int32_t n) const { return words[n]; }

    // The request's bytes, little-endian word by word, `Size()` of them.
    std::vector<uint8_t> Bytes() const;

    int32_t words[kSpellRequestMaxBytes / 4] = {};
};
