/*
 * Turns an event number into a voice file: Say finds the event's run of lines, draws one and hands
 * the file to the shared player. PlayingEvent holds the event while its line plays and blocks a
 * repeat; Stop or the player's end callback sets it back to -1.
 */
#include "agents/HeroVoice.h"

#include "core/Config.h"
#include "core/RandomTable.h"
#include "sound/VoicePlayer.h"

#include <cstdio>
#include <cstdlib>

CHeroVoice g_HeroVoice;

namespace {

struct TVoiceLine {
    int16_t event;
    int16_t line;
};

// Grouped by event.
constexpr TVoiceLine kLines[] = {
    {0, 2},   {0, 3},   {0, 4},   {1, 6},   {1, 7},   {2, 8},   {3, 10},  {3, 11},  {3, 12},  {4, 14},  {4, 15},
    {4, 17},  {4, 18},  {5, 20},  {5, 21},  {6, 23},  {7, 25},  {7, 26},  {7, 27},  {8, 29},  {8, 30},  {9, 31},
    {9, 32},  {9, 34},  {9, 35},  {9, 36},  {9, 37},  {10, 39}, {10, 40}, {10, 41}, {11, 43}, {11, 44}, {11, 46},
    {11, 47}, {12, 49}, {12, 50}, {13, 52}, {13, 53}, {14, 55}, {14, 56}, {15, 58}, {16, 60}, {16, 61}, {16, 62},
    {17, 64}, {18, 66}, {18, 67}, {19, 69}, {19, 70}, {20, 72}, {20, 73}, {21, 75}, {21, 76}, {21, 77}, {22, 79},
    {23, 80}, {24, 81}, {25, 82}, {25, 83}, {26, 84}, {26, 85}, {26, 86},
};
static_assert(sizeof(kLines) / sizeof(kLines[0]) == 62);
constexpr int kLineCount = int(sizeof(kLines) / sizeof(kLines[0]));

} // namespace

int32_t HeroVoiceSet(int32_t heroClass, int32_t female)
{
    // Rows are the sex, columns the class: a female wizard gets set 6. The values must agree with
    // the voice sets in kHeroTypes.
    static const int32_t kSets[2][3] = {{2, 3, 1}, {5, 6, 4}};
    if (heroClass < 0 || heroClass > 2)
        return 1;
    return kSets[female ? 1 : 0][heroClass];
}

int32_t CHeroVoice::Say(int32_t event)
{
    if ((g_Config && !g_Config->voiceComments) || event == PlayingEvent)
        return 0;
    // Finds the start of the event's run; the count below relies on equal events standing
    // together.
    int first = 0;
    while (first < kLineCount && kLines[first].event != event)
        ++first;
    if (first == kLineCount)
        return 0;
    int count = 0;
    while (first + count < kLineCount && kLines[first + count].event == event)
        ++count;
    const int line = kLines[first + Rand() % count].line;
    char file[256];
    std::snprintf(file, sizeof file, "voice\\ac%d_%d.mp2", int(VoiceSet), line);
    LastEvent = event;
    const int started = g_VoicePlayer.Play(file, &CHeroVoice::OnLineEnd, m_owner);
    // A line that failed to start must not block the next try.
    PlayingEvent = started ? event : -1;
    return started;
}

void CHeroVoice::Stop()
{
    if (PlayingEvent == -1)
        return;
    PlayingEvent = -1;
    g_VoicePlayer.Stop();
}

void CHeroVoice::OnLineEnd(void* owner)
{
    // The callback is static, so the object comes back through the owner pointer given to Play.
    static_cast<CHeroVoice*>(owner)->PlayingEvent = -1;
}
