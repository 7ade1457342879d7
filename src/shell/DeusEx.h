// The deus-ex picture: an apparition over the hero (the party's current
// member). A random frame of an animation slides into view while the view
// moves with it, with one of a list of messages, and slides out again. The
// story asks for it by message number; nothing creates the picture in play,
// so that call finds none.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr int32_t kDeusExAnimationList = 5;
constexpr int32_t kDeusExFrames = 152;
constexpr int32_t kDeusExSlideFrames = 12;

class CDeusEx {
public:
    // Reads the messages of `messageFile`; a missing file gives none.
    explicit CDeusEx(const char* messageFile);
    ~CDeusEx();
    CDeusEx(const CDeusEx&) = delete;
    CDeusEx& operator=(const CDeusEx&) = delete;

    // Ignored for a number at or beyond the number of messages. The hero
    // turns to look up.
    void Show(int32_t message);
    // On the last frame the view follows the party's current member again.
    void Tick();
    // While sliding, the view is held on the hero, moved up with the picture.
    void Draw();
    // Adds the messages of another file.
    void ReadMessages(const char* messageFile);

    bool IsShown() const { return m_remaining > 0; }
    // The top of the picture this frame.
    int32_t PictureTop() const;
    int32_t MessageCount() const { return int32_t(m_messages.size()); }
    const std::string& Message(int32_t n) const { return m_messages[size_t(n)]; }

    int32_t m_remaining = 0;
    int32_t m_slideIn = 0;
    int32_t m_slideOut = 0;
    int32_t m_frame = 0;
    int32_t m_animationList = kDeusExAnimationList;
    int32_t m_animation = 0;
    int32_t m_animationSlot = -1;
    int32_t m_current = -1;

private:
    std::vector<std::string> m_messages;
};

// Nothing sets it in play.
extern CDeusEx* g_DeusEx;

// The story's call; without a picture nothing happens.
void ShowDeusEx(int32_t message);
