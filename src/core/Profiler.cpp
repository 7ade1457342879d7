/*
 * Times stretches of code in numbered slots and reports their average, shortest and longest time.
 * BeginSample stores a counter reading; EndSample takes the difference and hands it to AddSample,
 * which updates the slot's running figures. These stay in counter ticks until a Format method
 * turns them into milliseconds. Report prints the slots and clears each one for the next round.
 */
#include "core/Profiler.h"
#include "core/Error.h"
#include "platform/win32/Win32.h"

#include <cstdio>

CProfiler* g_Profiler = nullptr;

namespace {

// The Format methods that take a slot may write this many bytes without being told the buffer's
// size, so callers must supply that much.
constexpr int kFormatSize = 128;
constexpr int kNumberSize = 48;

} // namespace

CProfiler::CProfiler()
{
    LARGE_INTEGER frequency{};
    QueryPerformanceFrequency(&frequency);
    // A frequency of 0 would make FormatMilliseconds divide by zero.
    m_frequency = frequency.QuadPart > 0 ? frequency.QuadPart : 1;
    ResetAll();
}

double CProfiler::ReadCounter()
{
    LARGE_INTEGER count{};
    QueryPerformanceCounter(&count);
    m_scratch = count.QuadPart;
    return double(m_scratch);
}

void CProfiler::BeginSample(int slot)
{
    m_slots[Clamp(slot)].start = ReadCounter();
}

void CProfiler::EndSample(int slot)
{
    Slot& s = m_slots[Clamp(slot)];
    s.end = ReadCounter();
    AddSample(slot, s.end - s.start);
}

void CProfiler::AddSample(int slot, double d)
{
    Slot& s = m_slots[Clamp(slot)];
    // Updates the mean without keeping the samples, and needs the old sample count: an average of
    // 10 over 4 with a new 20 gives (20 + 40) / 5 = 12.
    s.average = (d + s.average * s.samples) / (s.samples + 1);
    s.samples += 1;
    if (d < s.minimum)
        s.minimum = d;
    if (d > s.maximum)
        s.maximum = d;
}

void CProfiler::ResetAll()
{
    for (int i = 0; i < kSlotCount; ++i)
        ResetSlot(i);
}

void CProfiler::ResetSlot(int slot)
{
    // Overwrites start as well, so a sample in progress must be begun again.
    m_slots[Clamp(slot)] = {0.0, 0.0, 0.0, 1.0, 2147483647.0, -2147483648.0};
}

void CProfiler::FormatMilliseconds(double ticks, char* text, int size) const
{
    // At 10,000,000 ticks per second, 25,000 ticks are 2.5 ms.
    std::snprintf(text, size_t(size), "%.20g", ticks / double(m_frequency) * 1000.0);
}

void CProfiler::FormatAverage(int slot, char* buffer) const
{
    char number[kNumberSize];
    FormatMilliseconds(GetSlot(slot).average, number, sizeof number);
    std::snprintf(buffer, kFormatSize, "%d takes %s ms on average", slot, number);
}

void CProfiler::FormatMinimum(int slot, char* buffer) const
{
    char number[kNumberSize];
    FormatMilliseconds(GetSlot(slot).minimum, number, sizeof number);
    std::snprintf(buffer, kFormatSize, "%d takes minimally %s ms ", slot, number);
}

void CProfiler::FormatMaximum(int slot, char* buffer) const
{
    char number[kNumberSize];
    FormatMilliseconds(GetSlot(slot).maximum, number, sizeof number);
    std::snprintf(buffer, kFormatSize, "%d takes maximally %s ms ", slot, number);
}

void CProfiler::FormatSamples(int slot, char* buffer) const
{
    char number[kNumberSize];
    std::snprintf(number, sizeof number, "%.20g", GetSlot(slot).samples);
    std::snprintf(buffer, kFormatSize, "%s samples taken of %d", number, slot);
}

void CProfiler::Report()
{
    char line[kFormatSize];
    for (int slot = 0; slot < kSlotCount; ++slot) {
        FormatAverage(slot, line);
        DebugPrint("%d:%s", slot, line);
        FormatMinimum(slot, line);
        DebugPrint("%d:%s", slot, line);
        FormatMaximum(slot, line);
        DebugPrint("%d:%s", slot, line);
        FormatSamples(slot, line);
        DebugPrint("%d:%s", slot, line);
        ResetSlot(slot);
    }
}
