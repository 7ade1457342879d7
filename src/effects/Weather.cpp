/*
 * Runs drifting rain and storm emitters and the drops, flashes and sounds they cause near the
 * view. On each tick CWeather::Update clears the shared drop count and level, lets the emitters in
 * range set them, then ramps the level and starts or stops the rain loop. UpdateRain and DrawRain
 * move and draw as many drops as that leaves, so they depend on CWeather::Update having run.
 * StartRain has to request the image first, or DrawRain draws nothing.
 */
#include "effects/Weather.h"

#include "core/Config.h"
#include "core/TimeOfDay.h"
#include "effects/WorldEffectsHooks.h"
#include "graphics/ImageManager.h"
#include "graphics/VorskedBinding.h"
#include "platform/render/Vorsked.h"
#include "sound/SoundManager.h"

#include <algorithm>
#include <cstdlib>

int32_t g_RainLevel = 0;
// Drops wanted in each layer; it may exceed kRainDropsPerLayer, and RainDropsShown applies that
// limit.
int32_t g_RainDropCount = 0;
int32_t g_RainEnabled = 1;
int32_t g_RainDropImage = -1;
TRainDrop g_RainDrops[kRainLayerCount][kRainDropsPerLayer] = {};
CWeather* g_Weather = nullptr;

namespace {

constexpr int32_t kRainLoop = 1;
constexpr int32_t kThunderAfterStrike = 2;
constexpr int32_t kStrikeSound = 3;
constexpr int32_t kRumbleSound = 4;
// Per layer A, B, C: the move a tick.
constexpr int32_t kRainStep[kRainLayerCount][2] = {{20, 40}, {16, 32}, {10, 20}};
// Drops are tested for a roof this far below them.
constexpr int32_t kRainCoverOffset = 180;

// The weather draws from a sequence of its own (the run-time's rand
// sequence), so that the drops and the storms leave the game's draws, which
// the agents and the spells make, as they were.
uint32_t g_weatherRandState = 1;

// A linear congruential generator whose unsigned overflow is intended. Results run from 0 to
// 32767, and the fixed starting state repeats the same sequence in each run.
int WeatherRand()
{
    g_weatherRandState = g_weatherRandState * 214013u + 2531011u;
    return int((g_weatherRandState >> 16) & 32767u);
}

KelSoundInstance* WeatherSoundInstance()
{
    return g_SoundManager ? g_SoundManager->CreateSoundInstance(kWeatherSoundKey, 0, 0) : nullptr;
}

void PlayWeatherSound(KelSoundInstance* sound, int32_t subKey)
{
    if (g_SoundManager && sound)
        g_SoundManager->PlayVariant(sound, subKey);
}

void FlashWorld(float value)
{
    if (g_VorskedRenderer)
        g_VorskedRenderer->Flash(value, value, value);
}

int32_t RainDropsShown()
{
    return std::min(g_RainDropCount, kRainDropsPerLayer);
}

} // namespace

// Approximates the straight-line distance in integers. For 300 and 400 it gives 400 + 12 + 3 + 75
// + 37 + 4 + 2 = 533, where the exact value is 500.
int32_t WeatherDistance(int32_t dx, int32_t dy)
{
    const int32_t ax = std::abs(dx), ay = std::abs(dy);
    const int32_t big = std::max(ax, ay), small = std::min(ax, ay);
    return big + big / 32 + big / 128 + small / 4 + small / 8 + small / 64 + small / 128;
}

// ---- The drops

void SetRainDropCount(int32_t count)
{
    g_RainDropCount = std::max(0, count);
}

void EnableRain()
{
    g_RainEnabled = 1;
}

void DisableRain()
{
    g_RainEnabled = 0;
}

void StartRain()
{
    // An image already held is not requested again, so one ReleaseRain matches any number of
    // StartRain calls.
    if (g_ImageManager && g_RainDropImage < 0 && kRainImageList < g_ImageManager->ListCount() &&
        kRainImage < g_ImageManager->GetImageCount(kRainImageList))
        g_RainDropImage = g_ImageManager->RequestImage(kRainImage, kRainImageList);
    const int32_t width = std::max(1, g_ScreenWidth), height = std::max(1, g_ScreenHeight);
    for (auto& layer : g_RainDrops)
        for (TRainDrop& drop : layer) {
            drop.x = WeatherRand() % width;
            drop.y = WeatherRand() % height;
        }
}

void ReleaseRain()
{
    if (g_RainDropImage >= 0 && g_ImageManager)
        g_ImageManager->ReleaseImage(g_RainDropImage, kRainImageList);
    g_RainDropImage = -1;
}

void UpdateRain()
{
    const int32_t n = RainDropsShown();
    for (int32_t layer = 0; layer < kRainLayerCount; ++layer)
        for (int32_t i = 0; i < n; ++i) {
            TRainDrop& drop = g_RainDrops[layer][i];
            drop.x += kRainStep[layer][0];
            // Subtracting the width keeps the overshoot: at width 800, a drop moving from 790 to
            // 810 comes back at 10, not 0.
            if (drop.x > g_ScreenWidth)
                drop.x -= g_ScreenWidth;
            drop.y += kRainStep[layer][1];
            if (drop.y > g_ScreenHeight)
                drop.y -= g_ScreenHeight;
        }
}

void DrawRain()
{
    if (!g_RainEnabled || !g_RainDropCount || !g_VorskedRenderer)
        return;
    const TImageRecord* image =
        g_RainDropImage >= 0 && g_ImageManager ? g_ImageManager->GetImage(g_RainDropImage, kRainImageList) : nullptr;
    if (!image || !image->data)
        return;
    int32_t viewX = 0, viewY = 0;
    g_WorldEffectsHooks.viewOrigin(&viewX, &viewY);
    DrawRainDrops(image->Sprite(), viewX, viewY);
}

void DrawRainDrops(const TSprite* drop, int32_t viewX, int32_t viewY)
{
    if (!g_VorskedRenderer)
        return;
    const int32_t n = RainDropsShown();
    // C, then B, then A: the nearest layer last.
    for (int32_t layer = kRainLayerCount - 1; layer >= 0; --layer) {
        const int32_t flags = layer == 2 ? 0x200000 : 512;
        for (int32_t i = 0; i < n; ++i) {
            const TRainDrop& at = g_RainDrops[layer][i];
            // Drops live in screen coordinates, so the view origin is added for the roof test. A
            // covered drop is left out of this frame but keeps moving.
            if (g_WorldEffectsHooks.tileCovered(viewX + at.x, viewY + at.y + kRainCoverOffset))
                continue;
            g_VorskedRenderer->DrawSprite(drop, at.x, at.y, kRainDepth, flags, 0, 0, 0);
        }
    }
}

// ---- Thunder

CLightningStrike::CLightningStrike(KelSoundInstance* instance)
    : sound(instance), flashCounter(WeatherRand() % 50 + 100), delay(WeatherRand() % 8 + 2)
{
    PlayWeatherSound(sound, kStrikeSound);
}

// Counts both counters down past 0, then plays the thunder and returns 0, which makes the storm
// drop the strike. From 100 and 2 that takes 101 + 3 calls, and the next one ends it.
int32_t CLightningStrike::Update()
{
    if (flashCounter >= 0) {
        --flashCounter;
        return 1;
    }
    if (delay >= 0) {
        --delay;
        return 1;
    }
    PlayWeatherSound(sound, kThunderAfterStrike);
    return 0;
}

void CLightningStrike::Draw()
{
    // Flashes at 0.1, 0.2 or 0.3, and just in the frames between the update that reaches 0 and the
    // next.
    if (flashCounter == 0)
        FlashWorld(float(WeatherRand() % 3) * 0.1f + 0.1f);
}

CThunderRumble::CThunderRumble(KelSoundInstance* instance) : sound(instance), counter(WeatherRand() % 8 + 1)
{
    PlayWeatherSound(sound, kRumbleSound);
}

int32_t CThunderRumble::Update()
{
    if (counter == 0)
        return 0;
    --counter;
    return 1;
}

void CThunderRumble::Draw()
{
    // Drawing advances the weather's random sequence too, so the storms depend on the number of
    // frames drawn.
    if (WeatherRand() % 100 < 50)
        FlashWorld(0.1f);
}

// ---- Emitters

CWeatherEmitter::CWeatherEmitter(int32_t rainStrength, float drift)
    : strength(rainStrength), driftX(drift), driftY(drift), sound(WeatherSoundInstance())
{
}

CWeatherEmitter::~CWeatherEmitter()
{
    if (sound && g_SoundManager)
        g_SoundManager->ReleaseSoundInstance(sound);
}

int32_t CWeatherEmitter::ViewDistance() const
{
    return WeatherDistance(int32_t(x) - viewX, int32_t(y) - viewY);
}

bool CWeatherEmitter::Drift()
{
    if (stopped)
        return false;
    x += driftX;
    y += driftY;
    if (x > float(kWeatherWrap))
        x -= float(kWeatherWrap);
    if (y > float(kWeatherWrap))
        y -= float(kWeatherWrap);
    return true;
}

bool CWeatherEmitter::RainNear()
{
    const int32_t d = ViewDistance();
    // Also keeps a range of 0 from reaching the division, since the distance is not negative.
    if (d >= range)
        return false;
    // Nearer means denser: distance 250 of 1000 at strength 3 gives (100 - 25) * 3 = 225. With
    // several emitters in range, the last one updated sets the count.
    SetRainDropCount((100 - d * 100 / range) * strength);
    // Just a mark that rain is near; CWeather::Update replaces it with the ramped level.
    g_RainLevel = 1;
    return true;
}

void CWeatherEmitter::Update()
{
    Drift();
}

void CRainEmitter::Update()
{
    if (Drift())
        RainNear();
}

void CStormEmitter::Update()
{
    if (stopped) {
        thunder.reset();
        return;
    }
    Drift();
    if (RainNear()) {
        if (!thunder) {
            // A storm holds one thunder at a time. While none is running, a tick has 2 chances in
            // 200 for a rumble and 1 for a strike.
            const int32_t r = WeatherRand() % 200;
            if (r == 0 || r == 1)
                thunder = std::make_unique<CThunderRumble>(sound);
            else if (r == 2)
                thunder = std::make_unique<CLightningStrike>(sound);
        }
    } else {
        thunder.reset();
    }
    if (thunder && thunder->Update() == 0)
        thunder.reset();
}

void CStormEmitter::Draw()
{
    if (thunder && ViewDistance() < range)
        thunder->Draw();
}

// ---- The weather

CWeather::CWeather() : m_sound(WeatherSoundInstance())
{
    g_RainLevel = 0;
    // Index 0 is the rain and index 1 the storm, both at random places and idle until
    // StartEmitter.
    AddEmitter(0, -1, -1);
    AddEmitter(1, -1, -1);
    for (auto& emitter : m_emitters)
        emitter->stopped = 1;
}

CWeather::~CWeather()
{
    DeleteEmitters();
    if (m_sound && g_SoundManager)
        g_SoundManager->ReleaseSoundInstance(m_sound);
}

void CWeather::AddEmitter(int32_t kind, int32_t x, int32_t y)
{
    std::unique_ptr<CWeatherEmitter> emitter;
    if (kind == 0)
        emitter = std::make_unique<CRainEmitter>();
    else if (kind == 1)
        emitter = std::make_unique<CStormEmitter>();
    else
        return;
    if (x == -1 && y == -1) {
        // The mask acts as a modulo, which needs kWeatherWrap to be a power of two.
        x = WeatherRand() & (kWeatherWrap - 1);
        y = WeatherRand() & (kWeatherWrap - 1);
    }
    emitter->x = float(x);
    emitter->y = float(y);
    // An empty slot is filled first, and the other emitters keep their indices.
    auto free = std::find(m_emitters.begin(), m_emitters.end(), nullptr);
    if (free != m_emitters.end())
        *free = std::move(emitter);
    else
        m_emitters.push_back(std::move(emitter));
}

// Gives null for a bad index or an empty slot, so starting or stopping such an emitter does
// nothing.
CWeatherEmitter* CWeather::Emitter(int32_t index) const
{
    return index >= 0 && size_t(index) < m_emitters.size() ? m_emitters[size_t(index)].get() : nullptr;
}

void CWeather::StartEmitter(int32_t index, int32_t x, int32_t y)
{
    if (CWeatherEmitter* emitter = Emitter(index)) {
        emitter->x = float(x);
        emitter->y = float(y);
        emitter->stopped = 0;
    }
}

void CWeather::StopEmitter(int32_t index)
{
    if (CWeatherEmitter* emitter = Emitter(index))
        emitter->stopped = 1;
}

bool CWeather::EmitterRunning(int32_t index) const
{
    const CWeatherEmitter* emitter = Emitter(index);
    return emitter && !emitter->stopped;
}

void CWeather::DeleteEmitters()
{
    m_emitters.clear();
}

void CWeather::Update(int32_t viewX, int32_t viewY)
{
    g_RainDropCount = 0;
    // Saved before the reset, because the emitters overwrite the level with 1 and the ramp below
    // needs last tick's value.
    const int32_t previous = g_RainLevel;
    g_RainLevel = 0;
    for (auto& emitter : m_emitters)
        if (emitter) {
            emitter->viewX = viewX;
            emitter->viewY = viewY;
            emitter->Update();
        }
    const int32_t cap = (g_TimeOfDay ? g_TimeOfDay->m_ticksPerHour : 0) * 4 / 8;
    if (g_RainLevel) {
        const int32_t rate = g_Config ? g_Config->gameRate : 24;
        // With rate 24 and cap 100 the level goes 1, 25, 49, 73, 97, 121, 100; an overshoot is
        // brought back to the cap one tick later.
        if (previous == 0)
            g_RainLevel = 1;
        else if (previous < cap)
            g_RainLevel = previous + rate;
        else
            g_RainLevel = cap;
    }
    // Rain is seen and heard only at the cap. Until then control falls through to the end, where
    // the drop count is cleared again.
    if (g_RainLevel && g_RainLevel == cap) {
        // A play that waits for its start delay is remembered as queued:
        // asked again, the loops would pile up.
        if (m_rainChannel < 0 && g_SoundManager && m_sound)
            m_rainChannel = g_SoundManager->PlayVariant(m_sound, kRainLoop);
        return;
    }
    // Stopping the instance also drops a queued loop, or stops the one it
    // started.
    if (g_SoundManager && m_sound)
        g_SoundManager->StopInstance(m_sound);
    // kSoundQueued stands for a waiting play, not for a channel that could be stopped.
    if (m_rainChannel >= 0 && m_rainChannel != kSoundQueued && g_SoundManager)
        g_SoundManager->StopChannel(m_rainChannel);
    // Lets the loop start again the next time the level reaches the cap.
    m_rainChannel = -1;
    g_RainDropCount = 0;
}

void CWeather::Draw()
{
    for (auto& emitter : m_emitters)
        if (emitter)
            emitter->Draw();
}
