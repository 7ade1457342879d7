// Scripted cameras: named movements of the view, each a list of steps that
// reach a target view origin at a speed after a delay, with an optional
// caption and a story event on arrival. Read from "dat\camera.dat".
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

constexpr char kCameraFile[] = "dat\\camera.dat";
// Targets further away than this are reached at once.
constexpr float kCameraJumpDistance = 2048.0f;

struct TCameraStep {
    std::unique_ptr<std::string> text;
    int32_t targetX = 0, targetY = 0;
    int32_t multiplier = 0;
    // -1 jump, 0 constant rate, n > 0 arrive in n ticks.
    int32_t speed = -1;
    int32_t delay = 0;
    // A value of "CameraEvents", -1 none.
    int32_t event = -1;
    int32_t delayCounter = 0;
    float currentX = 0, currentY = 0;
    float stepX = 0, stepY = 0;
};

struct TCameraMovement {
    std::vector<TCameraStep> steps;
    int32_t currentStep = 0;
    int32_t index = 0;
    // Made by the story and removed when it ends.
    int32_t temporary = 0;
};

class CCameraList {
public:
    CCameraList() = default;
    // Reads the file; a missing one leaves the list empty.
    explicit CCameraList(const char* fileName);

    void Load(const char* fileName);
    void Free();

    void StartMovement(int32_t index);
    // A one-step movement centring the agent (or the map point), started at once.
    void AddMovement(int32_t agent, int32_t event, int32_t multiplier);
    void AddMovementAt(int32_t x, int32_t y, int32_t event, int32_t multiplier);
    void Update();
    void DrawCaption();

    bool IsRunning() const { return m_running >= 0; }
    int32_t Count() const { return int32_t(m_movements.size()); }
    const TCameraMovement& Movement(int32_t index) const { return m_movements[size_t(index)]; }
    // The editor changes the movements in place.
    std::vector<TCameraMovement>& EditMovements() { return m_movements; }
    // The running movement's index, -1 none.
    int32_t Running() const { return m_running; }
    const TCameraStep* RunningStep() const;

    // One line of the camera file (1-based line number for the warning).
    void ReadLine(const char* line, int32_t lineNumber);

private:
    TCameraStep* CurrentFileStep();
    void Prepare(TCameraStep& step);
    void AddTemporary(int32_t x, int32_t y, int32_t speed, int32_t event, int32_t multiplier);

    std::vector<TCameraMovement> m_movements;
    int32_t m_running = -1;
    // The step being run (an index into the running movement), -1 when it
    // has ended.
    int32_t m_runningStep = -1;
    // Where file lines go: the last movement's last step.
    bool m_fileStep = false;
};

extern CCameraList* g_CameraList;
