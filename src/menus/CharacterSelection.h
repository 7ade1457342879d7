// The new-hero screen: six hero types (three classes, each male and female)
// as animated buttons, a panel with the chosen type's name, description and
// starting values, its two starting skills, a portrait chooser, the hero's
// name, the difficulty, and start and cancel. Start makes the hero and hands
// the game to the player controller. Driven like a full-screen menu.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CBMAnimationControl;
class CBMControl;
class CBMEditControl;
class CBMStaticControl;

constexpr int kHeroTypeCount = 6;

struct THeroStartValues {
    int32_t strength;
    int32_t dexterity;
    int32_t intelligence;
    int32_t stamina;
    const char* skill1;
    const char* skill2;
};

struct THeroTypeInfo {
    std::string description;
    int32_t strength = 0;
    int32_t dexterity = 0;
    int32_t intelligence = 0;
    int32_t stamina = 0;
    int32_t skill1Icon[2] = {-1, -1};
    int32_t skill2Icon[2] = {-1, -1};
    std::string name;
    int32_t portraitCount = 0;
    int32_t portraits[10] = {};
    int32_t selectSound[4] = {};
    const char* skillNames[2] = {};
    const char* voice = nullptr;
};

struct THeroButtonLayout {
    int32_t x;
    int32_t y;
    int32_t normal;
    int32_t highlight;
    int32_t select;
    int32_t selected;
    int32_t deselect;
};

struct TSelectionEntry {
    CBMControl* control = nullptr;
    const char* name = nullptr;
    int32_t x = 0;
    int32_t y = 0;
    bool visible = true;
};

// The buttons' numbers.
enum : int {
    kHeroButtonCancel = 1,
    kHeroButtonStart = 2,
    kHeroButtonPreviousPortrait = 3,
    kHeroButtonNextPortrait = 4,
    kHeroButtonDifficultyDown = 5,
    kHeroButtonDifficultyUp = 6,
};

const THeroStartValues& HeroStartValues(int type);
// The layout row of a type at the screen width (640, 800 or 1024).
const THeroButtonLayout& HeroButtonLayout(int type, int screenWidth);
// The GUI font of the type's name on the panel, by the width's base font n
// and the configured language.
int HeroNameFont(int type, int baseFont, int language);

class CCharacterSelection {
public:
    CCharacterSelection();
    virtual ~CCharacterSelection();
    CCharacterSelection(const CCharacterSelection&) = delete;
    CCharacterSelection& operator=(const CCharacterSelection&) = delete;

    bool IsActive() const { return m_open; }
    void Build();
    void Teardown();

    int MouseDown(int button, int x, int y);
    int MouseUp(int button, int x, int y);
    int MouseMove(int x, int y);
    int KeyDown(int virtualKey, int modifiers);
    int Char(int character, intptr_t keyData);
    int KeyUp(int virtualKey, int modifiers);
    void Draw();
    void Tick(int arg);

    int AddEntry(CBMControl* control, int32_t x, int32_t y, const char* name);
    TSelectionEntry* FindEntryByName(const char* name);
    void SelectHeroType(int type);
    void OnButton(int button);
    void UpdateHeroButton(int type, bool selected);
    void UpdatePortrait();
    void RenderInfoPanel();
    void SetSelectionControlsVisible(bool visible);
    void Close() { OnButton(kHeroButtonCancel); }

    int SelectedType() const { return m_selectedType; }
    int PortraitIndex() const { return m_portraitIndex; }
    bool CloseRequested() const { return m_closeRequested; }
    const THeroTypeInfo& TypeInfo(int type) const { return m_types[type]; }
    const std::vector<TSelectionEntry>& Entries() const { return m_entries; }
    CBMAnimationControl* StartButton() const { return m_start; }
    CBMAnimationControl* PreviousPortraitButton() const { return m_previousPortrait; }
    CBMAnimationControl* NextPortraitButton() const { return m_nextPortrait; }
    CBMAnimationControl* DifficultyDownButton() const { return m_difficultyDown; }
    CBMAnimationControl* DifficultyUpButton() const { return m_difficultyUp; }
    CBMAnimationControl* HeroButton(int type) const { return m_heroButtons[type]; }
    CBMEditControl* NameField() const { return m_nameField; }
    CBMStaticControl* DifficultyText() const { return m_difficultyText; }
    // The texts the panel shows, as drawn last (name, description, six
    // label-value pairs).
    const std::vector<std::string>& PanelTexts() const { return m_panelTexts; }

private:
    int WidthColumn() const;
    void SetEntryVisible(CBMControl* control, bool visible);
    void ShowDifficulty(int level, bool upLimit);
    void ReleasePortrait();
    static void ButtonCallback(void* screen, int32_t button, intptr_t);
    static void HeroTypeCallback(void* screen, int32_t type, intptr_t);

    std::vector<TSelectionEntry> m_entries;
    THeroTypeInfo m_types[kHeroTypeCount];
    bool m_open = false;
    bool m_closeRequested = false;
    int m_selectedType = -1;
    int m_portraitIndex = 0;
    int32_t m_background = -1;
    int32_t m_backgroundSecond = -1;
    int32_t m_portrait = -1;
    std::vector<std::string> m_panelTexts;
    bool m_stamped = false;
    uint32_t m_stamp = 0;
    CBMAnimationControl* m_start = nullptr;
    CBMAnimationControl* m_cancel = nullptr;
    CBMAnimationControl* m_difficultyDown = nullptr;
    CBMAnimationControl* m_difficultyUp = nullptr;
    CBMAnimationControl* m_previousPortrait = nullptr;
    CBMAnimationControl* m_nextPortrait = nullptr;
    CBMAnimationControl* m_skillIcons[2] = {};
    CBMAnimationControl* m_heroButtons[kHeroTypeCount] = {};
    CBMEditControl* m_nameField = nullptr;
    CBMStaticControl* m_difficultyText = nullptr;
};

// Made by the loading order; null before.
extern CCharacterSelection* g_CharacterSelection;
// The portrait chosen for the hero the screen made last (image list 3); the
// hero keeps it as its head picture.
extern int32_t g_HeroPortrait;
