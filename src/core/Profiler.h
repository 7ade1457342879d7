// Timing of chosen stretches of code in 128 numbered slots, in counter ticks.
#pragma once

#include <cstdint>

class CProfiler {
public:
    static constexpr int kSlotCount = 128;

    struct Slot {
        double start;
        double end;
        double average;
        double samples;
        double minimum;
        double maximum;
    };

    CProfiler();

    void BeginSample(int slot);
    void EndSample(int slot);
    // Adds one measurement of `ticks` as EndSample does.
    void AddSample(int slot, double ticks);
    void ResetAll();
    void ResetSlot(int slot);

    // The buffers take at least 128 bytes.
    void FormatAverage(int slot, char* buffer) const;
    void FormatMinimum(int slot, char* buffer) const;
    void FormatMaximum(int slot, char* buffer) const;
    void FormatSamples(int slot, char* buffer) const;
    void Report();

    const Slot& GetSlot(int slot) const { return m_slots[Clamp(slot)]; }
    int64_t GetFrequency() const { return m_frequency; }

private:
    static int Clamp(int slot) { return slot < 0 ? 0 : slot >= kSlotCount ? kSlotCount - 1 : slot; }
    double ReadCounter();
    void FormatMilliseconds(double ticks, char* text, int size) const;

    Slot m_slots[kSlotCount];
    int64_t m_scratch = 0;
    int64_t m_frequency = 1;
};

extern CProfiler* g_Profiler;
