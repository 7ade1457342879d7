// The game's main menu: one page of text entries at a time over a
// full-screen picture. The main page (resume, new game, load, save, options,
// intro video, credits, quit), the options and video pages, and five value
// pages whose settings are stepped with two arrows, then applied or
// cancelled. A click records the entry's command; the next tick runs it.
// The menu hosts the load/save plate, a confirmation box and one further
// plate (the key bindings).
#pragma once

#include "menus/FullScreen.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CBMTextLabelControl;
class CLoadSavePlate;
class CMessagePlate;
class CPlate;

// One row of a page table.
struct TMenuEntryDef {
    const char* text;
    int32_t textId; // -1: the built-in text stays
    int32_t id;
    int32_t x;
    int32_t y;
    bool centred;
    bool interactive;
    bool escape;
};

enum EMenuPage : int {
    kMenuPageMain,
    kMenuPageOptions,
    kMenuPageVideo,
    kMenuPageVisual,
    kMenuPagePerformance,
    kMenuPageLowLevel,
    kMenuPageSound,
    kMenuPageGame,
    kMenuPageCount,
};

// The settings the value pages edit, by value entry.
enum EMenuValue : int {
    kMenuGamma,
    kMenuContrast,
    kMenuDarkness,
    kMenuQuality,
    kMenuZTunnel,
    kMenuShadows,
    kMenuFog,
    kMenuFogSpeed,
    kMenuBuffering,
    kMenuTextureUpload,
    kMenuMask,
    kMenuAmbient,
    kMenuNormal,
    kMenuMusic,
    kMenuVoice,
    kMenuComments,
    kMenuVerbose,
    kMenuDifficulty,
    kMenuValueCount,
};

// The confirmation boxes' Ok.
void OnConfirmNewGame(void* menu, int32_t, intptr_t);
void OnConfirmQuit(void* menu, int32_t, intptr_t);

class CMainMenu : public CFullScreen {
public:
    CMainMenu();
    ~CMainMenu() override;

    int MouseDown(int button, int x, int y) override;
    int MouseUp(int button, int x, int y) override;
    int MouseMove(int x, int y) override;
    int KeyDown(int virtualKey, int modifiers) override;
    int Char(int character, intptr_t keyData) override;
    int KeyUp(int virtualKey, int modifiers) override;
    void Draw() override;
    void Tick(int arg) override;
    void Build() override;
    void Teardown() override;

    void ShowPage(int page);
    void AddEntry(const char* text, int32_t id, int32_t x, int32_t y, bool centred, bool interactive, bool enabled,
                  bool escape);
    bool IsEntryEnabled(int32_t id) const;
    // During a game a new game comes from a start set: the one "quickstart"
    // names, or after the story's end the program's own.
    static bool NewGameFromStartSet();
    void RefreshValue(int32_t id);
    CBMTextLabelControl* FindEntryControl(int32_t id) const;
    void SetEntryEnabled(int32_t id, bool enabled);
    void RefreshEntryEnabled(int32_t id);
    void UpdateRow(int32_t applyId, int32_t valueId, int32_t decreaseId, int32_t increaseId);
    static void SetPendingCommand(void* menu, int32_t, intptr_t id);
    CPlate* CloseHostedPlate();
    void OnCommand(int32_t id);

    int Page() const { return m_page; }
    int32_t PendingCommand() const { return m_pendingCommand; }
    // The working value shown by a value entry, as the menu keeps it
    // (gamma and contrast in hundredths, volumes 0 to 100).
    int32_t WorkingValue(int value) const { return m_values[value]; }
    // The text of an entry's row as the page shows it.
    const std::string& EntryText(int page, int row) const { return m_texts[page][size_t(row)]; }
    // The text a value entry shows for a working value.
    std::string ValueText(int value) const;
    CLoadSavePlate* LoadSavePlate() const { return m_loadSave.get(); }
    CMessagePlate* MessageBox() const { return m_messageBox.get(); }
    CPlate* HostedPlate() const { return m_hosted.get(); }

private:
    void LoadTexts();
    void ReadValues(int page);
    bool StepValue(int32_t id);
    void ApplyRender(int page);
    void ApplySound();
    void ApplyGame();
    void AskConfirmation(int32_t text, const char* fallback, void (*ok)(void*, int32_t, intptr_t));
    void HostLoadSave();
    void HostKeyBindings();
    void HostBugReport();
    void ReleaseBackground();
    // The plate hosting order of the input operations.
    template <typename Send>
    int Route(bool hostedFirst, Send send);

    int32_t m_background = -1;
    std::unique_ptr<CLoadSavePlate> m_loadSave;
    std::unique_ptr<CMessagePlate> m_messageBox;
    std::unique_ptr<CPlate> m_hosted;
    bool m_closeHostedPlate = false;
    int32_t m_pendingCommand = 0;
    int m_page = kMenuPageMain;
    int32_t m_values[kMenuValueCount] = {};
    std::map<int32_t, CBMTextLabelControl*> m_entryMap;
    std::vector<std::string> m_texts[kMenuPageCount];
};

// The rows of a page, ended by a row with a null text.
const TMenuEntryDef* MenuPageRows(int page);
