// Decodes a sound file held in memory (WAV, OGG, MPEG layer II and whatever
// else libsndfile reads) into 16-bit stereo frames at the mixer's rate.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// Every sound the mixer plays runs at this rate, in stereo.
constexpr int kAudioRate = 22050;

struct TAudioDecoderState;

class CAudioDecoder {
public:
    CAudioDecoder();
    ~CAudioDecoder();
    CAudioDecoder(const CAudioDecoder&) = delete;
    CAudioDecoder& operator=(const CAudioDecoder&) = delete;

    // Takes the file's bytes; false when libsndfile cannot read them.
    bool Open(std::vector<uint8_t> bytes);
    // Up to `frames` stereo frames into `out`; fewer only at the end.
    int Read(int16_t* out, int frames);
    // Back to the first frame.
    void Rewind();
    int SourceRate() const;

private:
    bool Refill();

    std::unique_ptr<TAudioDecoderState> m_state;
};

// The whole file as stereo frames at the mixer's rate; false when it
// cannot be decoded.
bool DecodeAudio(std::vector<uint8_t> bytes, std::vector<int16_t>& stereo);
