/*
 * Turns text lines into camera movements and plays one of them at a time. Load feeds the lines to
 * ReadLine, which builds movements and fills the newest step. StartMovement picks a movement and
 * lets Prepare work out the travel per tick; Update then sets the view, counts down the delay,
 * moves, raises the event and prepares the next step. m_running and m_runningStep hold the state
 * between calls: a running movement whose step is -1 has ended, and the next Update closes it.
 */
#include "effects/CameraList.h"

#include "core/Error.h"
#include "core/GlobalVars.h"
#include "core/ParseSentence.h"
#include "core/StoryEvents.h"
#include "effects/WorldEffectsHooks.h"
#include "graphics/ScreenText.h"
#include "graphics/VorskedBinding.h"
#include "platform/render/Vorsked.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

CCameraList* g_CameraList = nullptr;

namespace {

constexpr char kCameraEvents[] = "CameraEvents";

int32_t CameraNumber(const char* token)
{
    // Text without a leading number reads as 0. The clamp matters where long is wider than 32
    // bits, since a plain cast would wrap a huge number.
    const long value = std::strtol(token, nullptr, 10);
    return int32_t(std::clamp<long>(value, INT32_MIN, INT32_MAX));
}

struct TCameraReader {
    CCameraList* list;
    int32_t line = 0;
};

int ReadCameraFileLine(char* line, void* context)
{
    auto* reader = static_cast<TCameraReader*>(context);
    // Counted before the call, so the first line is number 1 in warnings.
    reader->list->ReadLine(line, ++reader->line);
    return 1;
}

// The light record of kind 0: the caption's warm light at the screen centre.
struct TCaptionLight {
    int32_t x, y, z;
    float red, green, blue;
    int32_t clock, power, zero;
    float intensity;
    int32_t owner, covered;
    int32_t outer, inner;
    int32_t rest[4];
};
// Eighteen fields of four bytes each; a new field must come out of rest to keep the size.
static_assert(sizeof(TCaptionLight) == 72, "a light of kind 0 is 72 bytes");

} // namespace

CCameraList::CCameraList(const char* fileName)
{
    Load(fileName);
}

void CCameraList::Load(const char* fileName)
{
    TCameraReader reader{this};
    // Movements already in the list stay and new ones are appended. Clearing the flag keeps value
    // lines at the top of this file from changing the last step of an earlier load.
    m_fileStep = false;
    ReadLinesWith(&reader, fileName, ReadCameraFileLine);
}

void CCameraList::Free()
{
    m_movements.clear();
    // Both indexes must go with the movements, because RunningStep and Update use them on the list
    // without a bounds check.
    m_running = -1;
    m_runningStep = -1;
    m_fileStep = false;
}

TCameraStep* CCameraList::CurrentFileStep()
{
    if (!m_fileStep || m_movements.empty() || m_movements.back().steps.empty())
        return nullptr;
    // Points into the step vector, so it holds only until another step or movement is added.
    return &m_movements.back().steps.back();
}

void CCameraList::ReadLine(const char* line, int32_t lineNumber)
{
    if (line[0] == 0 || (line[0] == '/' && line[1] == '/'))
        return;
    auto words = std::make_unique<TParseSentence>(line, nullptr, true);
    // The name is required by the pattern but not stored; movements are known by their position in
    // the list.
    if (words->Match("new movement $")) {
        TCameraMovement movement;
        movement.index = int32_t(m_movements.size());
        m_movements.push_back(std::move(movement));
        m_fileStep = false;
        return;
    }
    if (words->Match("new step")) {
        // A step before any movement has nowhere to go.
        if (!m_movements.empty()) {
            m_movements.back().steps.emplace_back();
            m_fileStep = true;
        }
        return;
    }
    // May be null. The lines below are still matched then, so they are dropped without a syntax
    // warning.
    TCameraStep* step = CurrentFileStep();
    if (words->Match("to location $")) {
        int32_t x = 0, y = 0;
        if (step && g_WorldEffectsHooks.findLocation(words->tokens[2], &x, &y)) {
            // A location is to be centred while a target is the view's origin, hence half a screen
            // less: on 800 x 600, location (1000, 900) gives (600, 600). The "position" line below
            // takes the origin directly.
            step->targetX = x - g_ScreenWidth / 2;
            step->targetY = y - g_ScreenHeight / 2;
        }
    } else if (words->Match("speed #")) {
        if (step)
            step->speed = CameraNumber(words->tokens[1]);
    } else if (words->Match("delay #")) {
        if (step)
            step->delay = CameraNumber(words->tokens[1]);
    } else if (words->Match("text $")) {
        if (step)
            step->text = std::make_unique<std::string>(words->tokens[1]);
    } else if (words->Match("multiplier #")) {
        if (step)
            step->multiplier = CameraNumber(words->tokens[1]);
    } else if (words->Match("event $")) {
        if (step)
            g_GlobalVars.GetValue(words->tokens[1], kCameraEvents, &step->event);
    } else if (words->Match("position # #")) {
        if (step) {
            step->targetX = CameraNumber(words->tokens[1]);
            step->targetY = CameraNumber(words->tokens[2]);
        }
    } else {
        Warning("Line %d - Syntax error in cameras: %s", int(lineNumber), line);
    }
}

const TCameraStep* CCameraList::RunningStep() const
{
    if (m_running < 0 || m_runningStep < 0)
        return nullptr;
    return &m_movements[size_t(m_running)].steps[size_t(m_runningStep)];
}

// Sets the start point and the travel per tick from the present view. With speed 4 and 100 pixels
// to go in x, stepX is 25. With speed 0 the multiplier is the length of each move: for a distance
// of (300, 400) and multiplier 8, the step is (4.8, 6.4). Every other case starts on the target
// with zero steps, so it counts as arrived at the first move.
void CCameraList::Prepare(TCameraStep& step)
{
    int32_t vx = 0, vy = 0;
    g_WorldEffectsHooks.viewOrigin(&vx, &vy);
    const float dx = float(step.targetX - vx), dy = float(step.targetY - vy);
    const float d = std::sqrt(dx * dx + dy * dy);
    // A distance of 0 must not pass, since the constant rate divides by d.
    const bool near = d > 0.0f && d <= kCameraJumpDistance;
    step.stepX = 0;
    step.stepY = 0;
    if (step.speed > 0 && near) {
        step.stepX = dx / float(step.speed);
        step.stepY = dy / float(step.speed);
    } else if (step.speed == 0 && near) {
        const float scale = step.multiplier != 0 ? float(step.multiplier) : 1.0f;
        step.stepX = dx / d * scale;
        step.stepY = dy / d * scale;
    } else {
        step.currentX = float(step.targetX);
        step.currentY = float(step.targetY);
        return;
    }
    step.currentX = float(vx);
    step.currentY = float(vy);
}

void CCameraList::StartMovement(int32_t index)
{
    if (index < 0 || index >= Count())
        return;
    TCameraMovement& movement = m_movements[size_t(index)];
    m_running = index;
    movement.currentStep = 0;
    // A movement without steps still counts as running until the next Update ends it.
    m_runningStep = movement.steps.empty() ? -1 : 0;
    g_WorldEffectsHooks.selectLeader(-1);
    if (m_runningStep < 0)
        return;
    TCameraStep& step = movement.steps[0];
    step.delayCounter = step.delay;
    Prepare(step);
}

// Appended at the end so that the indexes of the other movements stay valid. It has to be in the
// list before StartMovement, which takes an index and refuses one out of range.
void CCameraList::AddTemporary(int32_t x, int32_t y, int32_t speed, int32_t event, int32_t multiplier)
{
    TCameraMovement movement;
    movement.index = Count();
    movement.temporary = 1;
    TCameraStep step;
    step.targetX = x - g_ScreenWidth / 2;
    step.targetY = y - g_ScreenHeight / 2;
    step.speed = speed;
    step.delay = 1;
    step.multiplier = multiplier;
    step.event = event;
    movement.steps.push_back(std::move(step));
    m_movements.push_back(std::move(movement));
    StartMovement(Count() - 1);
}

void CCameraList::AddMovement(int32_t agent, int32_t event, int32_t multiplier)
{
    int32_t x = 0, y = 0;
    if (!g_WorldEffectsHooks.agentMapPoint(agent, &x, &y))
        return;
    AddTemporary(x, y, 0, event, multiplier);
}

void CCameraList::AddMovementAt(int32_t x, int32_t y, int32_t event, int32_t multiplier)
{
    // A multiplier of -1 selects the jump; other values move at a constant rate.
    AddTemporary(x, y, multiplier == -1 ? -1 : 0, event, multiplier);
}

void CCameraList::Update()
{
    if (m_running < 0)
        return;
    // Reached one call after the last step finished, so IsRunning stays true until then. Erasing a
    // temporary movement shifts the later ones down, and their index fields are renumbered to
    // match.
    if (m_runningStep < 0) {
        if (m_movements[size_t(m_running)].temporary) {
            m_movements.erase(m_movements.begin() + m_running);
            for (size_t i = size_t(m_running); i < m_movements.size(); ++i)
                m_movements[i].index = int32_t(i);
        }
        m_running = -1;
        return;
    }
    TCameraMovement& movement = m_movements[size_t(m_running)];
    TCameraStep& step = movement.steps[size_t(m_runningStep)];
    g_WorldEffectsHooks.stopFollowingLeader();
    // Set before the delay is checked, so the view is held in place while the delay runs. A delay
    // of 3 means three calls that only hold, and the fourth moves.
    g_WorldEffectsHooks.setView(int32_t(step.currentX), int32_t(step.currentY));
    if (step.delayCounter > 0) {
        --step.delayCounter;
        return;
    }
    if (step.speed != -1) {
        // An axis has arrived once the step reaches or passes its target.
        auto move = [](float& current, float stepSize, int32_t target) {
            if (stepSize == 0.0f)
                return true;
            // The distances before and after the move have the same sign while the target is still
            // ahead. With target 100, current 70 and step 25, the first move reaches 95; the
            // second would pass to 120, so it is undone and the axis waits at 95.
            const float before = float(target) - current;
            current += stepSize;
            if (before * (float(target) - current) > 0.0f)
                return false;
            current -= stepSize;
            return true;
        };
        // Both axes are moved before either result is tested, so that a finished axis does not
        // hold back the other.
        const bool xArrived = move(step.currentX, step.stepX, step.targetX);
        const bool yArrived = move(step.currentY, step.stepY, step.targetY);
        if (!xArrived || !yArrived)
            return;
    }
    // The moving position can stop short of the target by up to one step, so the exact target is
    // set here.
    g_WorldEffectsHooks.setView(step.targetX, step.targetY);
    if (step.event >= 0) {
        // A number without a name still goes out, without text.
        const char* name = g_GlobalVars.GetName(kCameraEvents, step.event);
        if (!name)
            Warning("Unknown camera event %d ", step.event);
        RaiseCameraEvent(name ? name : "");
    }
    ++movement.currentStep;
    if (movement.currentStep >= int32_t(movement.steps.size())) {
        m_runningStep = -1;
        return;
    }
    m_runningStep = movement.currentStep;
    TCameraStep& next = movement.steps[size_t(m_runningStep)];
    next.delayCounter = next.delay;
    // Prepared only after the view was set to the old target, because Prepare measures from the
    // present view origin.
    Prepare(next);
}

void CCameraList::DrawCaption()
{
    if (m_running < 0)
        return;
    // The light goes out on each call while a movement runs, with or without text; the caption
    // needs a current step that has one.
    if (g_VorskedRenderer) {
        TCaptionLight light{};
        light.red = 1.0f;
        light.green = 0.8f;
        light.blue = 0.6f;
        light.intensity = 1.0f;
        light.outer = 270;
        light.inner = 150;
        g_VorskedRenderer->EmitNormalLight(&light);
    }
    if (const TCameraStep* step = RunningStep(); step && step->text)
        ScreenPrintf(20, g_ScreenHeight - 20, "%s", step->text->c_str());
}
