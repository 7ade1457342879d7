// The weather: a rain and a storm area wandering across the world, the rain
// level they raise near the view (which darkens the day and keeps the birds
// away), the storm's lightning and thunder, and three layers of falling
// drops drawn over the screen.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

struct KelSoundInstance;
struct TSprite;

// The shared rain values.
extern int32_t g_RainLevel;
extern int32_t g_RainDropCount;
extern int32_t g_RainEnabled;
// The drop image's slot in image list 4, -1 before `StartRain`.
extern int32_t g_RainDropImage;

constexpr int32_t kRainDropsPerLayer = 200;
constexpr int32_t kRainLayerCount = 3;
constexpr int32_t kRainImageList = 4;
constexpr int32_t kRainImage = 58;
// The weather's sound: 1 the rain loop, 2 thunder after a strike, 3 the
// strike, 4 a rumble.
constexpr int32_t kWeatherSoundKey = 50;
constexpr int32_t kWeatherWrap = 32768;
constexpr int32_t kWeatherRange = 8192;
// The drops lie over the whole screen: just in front of the world layer
// (our renderer draws smaller depths nearer), behind the texts and panels.
constexpr int32_t kRainDepth = -1;

struct TRainDrop {
    int32_t x, y;
};
// Layer 0 is layer A (20 right, 40 down a tick), 1 B (16, 32), 2 C (10, 20).
extern TRainDrop g_RainDrops[kRainLayerCount][kRainDropsPerLayer];

void StartRain();
void UpdateRain();
void DrawRain();
// The drops of the three layers with this image, the view origin at
// (viewX, viewY); a drop over a roofed tile is left out.
void DrawRainDrops(const TSprite* drop, int32_t viewX, int32_t viewY);
// Negative counts become 0.
void SetRainDropCount(int32_t count);
void EnableRain();
void DisableRain();
void ReleaseRain();

// The distance the explosions and the weather measure: close to the
// Euclidean one, from integer shifts.
int32_t WeatherDistance(int32_t dx, int32_t dy);

class CThunderEvent {
public:
    virtual ~CThunderEvent() = default;
    // 0 once finished.
    virtual int32_t Update() = 0;
    virtual void Draw() = 0;
};

class CLightningStrike : public CThunderEvent {
public:
    explicit CLightningStrike(KelSoundInstance* sound);
    int32_t Update() override;
    void Draw() override;

    KelSoundInstance* sound;
    int32_t flashCounter;
    int32_t delay;
};

class CThunderRumble : public CThunderEvent {
public:
    explicit CThunderRumble(KelSoundInstance* sound);
    int32_t Update() override;
    void Draw() override;

    KelSoundInstance* sound;
    int32_t counter;
};

class CWeatherEmitter {
public:
    CWeatherEmitter(int32_t strength, float drift);
    virtual ~CWeatherEmitter();
    virtual void Update();
    virtual void Draw() {}

    // The octagonal distance from the position to the view point.
    int32_t ViewDistance() const;

    int32_t viewX = 0, viewY = 0;
    float x = 0, y = 0;
    int32_t strength;
    float driftX, driftY;
    int32_t range = kWeatherRange;
    int32_t stopped = 0;
    KelSoundInstance* sound = nullptr;

protected:
    // Drifts; false while stopped.
    bool Drift();
    // Within range: the drop count and level 1; true.
    bool RainNear();
};

class CRainEmitter : public CWeatherEmitter {
public:
    CRainEmitter() : CWeatherEmitter(1, 0.1f) {}
    void Update() override;
};

class CStormEmitter : public CWeatherEmitter {
public:
    CStormEmitter() : CWeatherEmitter(4, 0.2f) {}
    void Update() override;
    void Draw() override;

    std::unique_ptr<CThunderEvent> thunder;
};

class CWeather {
public:
    CWeather();
    ~CWeather();
    CWeather(const CWeather&) = delete;
    CWeather& operator=(const CWeather&) = delete;

    // Kind 0 rain, 1 storm; (-1, -1) places it at random.
    void AddEmitter(int32_t kind, int32_t x, int32_t y);
    void StartEmitter(int32_t index, int32_t x, int32_t y);
    void StopEmitter(int32_t index);
    // Whether the emitter exists and runs.
    bool EmitterRunning(int32_t index) const;
    // One tick, the view origin in the map plane.
    void Update(int32_t viewX, int32_t viewY);
    void Draw();
    void DeleteEmitters();

    CWeatherEmitter* Emitter(int32_t index) const;
    int32_t RainChannel() const { return m_rainChannel; }

private:
    std::vector<std::unique_ptr<CWeatherEmitter>> m_emitters;
    // -1 none; kSoundQueued while a play waits for its start delay (and
    // after it started: a queued play gives no channel).
    int32_t m_rainChannel = -1;
    KelSoundInstance* m_sound = nullptr;
};

extern CWeather* g_Weather;
