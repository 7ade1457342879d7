/*
 * Shows an animated picture that slides in from below, rests near the top of the screen and slides
 * out again. Show sets the frame counters, Tick runs them down, and Draw derives the picture's
 * place and the view from them without changing them. The picture counts as shown while frames
 * remain, so Tick must run for it to end.
 */
#include "shell/DeusEx.h"

#include "agents/Agent.h"
#include "core/Error.h"
#include "core/ParseSentence.h"
#include "core/RandomTable.h"
#include "graphics/AnimationManager.h"
#include "graphics/ImageManager.h"
#include "graphics/VorskedBinding.h"
#include "platform/win32/GamePath.h"
#include "shell/Player.h"

#include <cstdio>
#include <cstring>
#include <memory>

CDeusEx* g_DeusEx = nullptr;

namespace {

constexpr int kLineBytes = 1024;
constexpr int32_t kPictureDepth = -32000;
constexpr int32_t kPictureFlags = 0x200000;
constexpr int32_t kPictureMargin = 24;
constexpr int32_t kLookUpPixels = 100;

CAgent* DeusExHero()
{
    return g_Player ? g_Player->Leader() : nullptr;
}

} // namespace

CDeusEx::CDeusEx(const char* messageFile)
{
    DebugPrint("About to load deus ex animation");
    // When the list or the animation is out of range the slot stays -1, which Draw and the
    // destructor take as nothing loaded.
    if (g_AnimationManager && m_animationList < g_AnimationManager->ListCount() &&
        m_animation < g_AnimationManager->GetAnimationCount(m_animationList))
        m_animationSlot = g_AnimationManager->RequestAnimation(m_animation, m_animationList, 1);
    DebugPrint("Loaded deus ex animation");
    ReadMessages(messageFile);
}

CDeusEx::~CDeusEx()
{
    if (m_animationSlot < 0 || !g_AnimationManager)
        return;
    // The images are released through the record, so this comes before the slot itself is given
    // up.
    if (TAnimationRecord* record = g_AnimationManager->GetAnimation(m_animationSlot, m_animationList))
        g_AnimationManager->ReleaseAnimationImages(record, 0);
    g_AnimationManager->ReleaseAnimation(m_animationSlot, m_animationList, 0);
}

void CDeusEx::ReadMessages(const char* messageFile)
{
    FILE* file = messageFile ? GameFopen(messageFile, "r") : nullptr;
    if (!file)
        return;
    char line[kLineBytes];
    while (std::fgets(line, sizeof line, file)) {
        // Cuts at the first line end of either kind. A line longer than the buffer arrives in
        // pieces, and the pieces are parsed as separate lines.
        line[std::strcspn(line, "\r\n")] = 0;
        auto sentence = std::make_unique<TParseSentence>(line, nullptr, true);
        if (sentence->Match("new message")) {
            // Opens an empty message that the next text line fills; a second text replaces the
            // first, and a text before any message is ignored. Numbers follow the order of
            // reading, on from those already held.
            m_messages.emplace_back();
        } else if (sentence->Match("text $") && !m_messages.empty()) {
            m_messages.back() = sentence->tokens[1];
        }
    }
    std::fclose(file);
}

void CDeusEx::Show(int32_t message)
{
    // A refused number leaves a picture already showing untouched.
    if (message < 0 || message >= MessageCount())
        return;
    m_current = message;
    m_slideIn = kDeusExSlideFrames;
    m_slideOut = kDeusExSlideFrames;
    m_remaining = kDeusExFrames;
    // The point straight above the hero's own (FacePoint's reference).
    if (CAgent* hero = DeusExHero())
        hero->FacePoint(hero->TrueX(), hero->TrueY() - hero->Height - kLookUpPixels);
}

void CDeusEx::Tick()
{
    if (m_remaining <= 0)
        return;
    --m_remaining;
    if (m_slideIn > 0)
        --m_slideIn;
    // Stays at its full 12 until fewer frames than that remain, then follows the remaining count
    // down.
    if (m_slideOut > m_remaining)
        m_slideOut = m_remaining;
    if (m_remaining == 0 && g_Player)
        if (const CAgent* member = DeusExHero())
            g_Player->SelectLeader(member->Index);
}

int32_t CDeusEx::PictureTop() const
{
    // A screen 600 high gives steps of 50: sliding in, the top goes from 12 * 50 + 24 = 624, below
    // the screen, to 24.
    const int32_t step = g_ScreenHeight / kDeusExSlideFrames;
    if (m_slideIn > 0)
        return m_slideIn * step + kPictureMargin;
    // Sliding out mirrors this: 11 frames left give 74, and 1 left gives 574.
    if (m_remaining <= m_slideOut)
        return (kDeusExSlideFrames - m_remaining) * step + kPictureMargin;
    return kPictureMargin;
}

void CDeusEx::Draw()
{
    if (!IsShown())
        return;
    const int32_t top = PictureTop();
    // At rest the view is left alone. While sliding, a top of 324 holds it 300 points above the
    // hero-centred position. A hero found here implies a player, so the pointer needs no test.
    if (top != kPictureMargin)
        if (const CAgent* hero = DeusExHero())
            g_Player->SetView(hero->TrueX() - g_ScreenWidth / 2,
                              hero->TrueY() - hero->Height - g_ScreenHeight / 2 - (top - kPictureMargin));
    if (m_animationSlot < 0 || !g_AnimationManager || !g_VorskedRenderer)
        return;
    TAnimationRecord* record = g_AnimationManager->GetAnimation(m_animationSlot, m_animationList);
    if (!record || record->frameCount <= 0)
        return;
    // A new frame is drawn by lot on every call, and its own offsets shift the picture below.
    m_frame = Rand() % record->frameCount;
    const TAnimationFrame& frame = record->frames[m_frame];
    TImageRecord* image = g_AnimationManager->GetFrame(m_animationSlot, m_frame, m_animationList);
    if (!image || !image->Sprite())
        return;
    g_VorskedRenderer->DrawSprite(image->Sprite(), (g_ScreenWidth - image->width) / 2 + frame.offset1,
                                  top + frame.offset2, kPictureDepth, kPictureFlags, 0, 0, 0);
}

void ShowDeusEx(int32_t message)
{
    if (g_DeusEx)
        g_DeusEx->Show(message);
}
