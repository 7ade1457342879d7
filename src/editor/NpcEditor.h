// Editor module 12: adds NPCs at a point of the map (a class from the
// agents, then a name), opens an NPC's script for editing, moves an NPC by
// moving its story location, and deletes NPCs.
#pragma once

#include "editor/EditorModule.h"

#include <cstdint>
#include <string>

class CInputWindow;
class CLookupWindow;
class CTextEditPanel;

enum ENpcEditorCommand : int32_t {
    kNpcCommandAdd = 13001,
    kNpcCommandModify = 13002,
    kNpcCommandMove = 13003,
    kNpcCommandDelete = 13004,
};

enum ENpcSubmode : int32_t {
    kNpcSubmodeNone = 0,
    kNpcSubmodeAdd = 1,
    kNpcSubmodeModify = 2,
    kNpcSubmodeMove = 3,
    kNpcSubmodeDelete = 4,
};

constexpr int32_t kNpcModuleCommand = 4008;
constexpr char kNpcWriteWarning[] = "Cannot write to npclist.dat - your changes will be lost!";

class CNpcEditor : public CEditorModule {
public:
    explicit CNpcEditor(CEditorMapView* view);
    ~CNpcEditor() override;

    int OnCommand(int32_t id) override;
    void OnFrame() override;
    bool OnKey(const EditorKeyRecord& key) override;
    void OnMouse(const EditorMouseRecord& mouse) override;

    // The nearest NPC within 10 units of the view point becomes selected.
    void PickNpcAt(int32_t x, int32_t y);
    void OpenScriptEditor(int32_t n);

    int32_t Submode() const { return m_submode; }
    int32_t Selected() const { return m_selected; }
    bool Moving() const { return m_moving; }
    CLookupWindow* ClassLookup() const { return m_classLookup; }
    CInputWindow* NameInput() const { return m_nameInput; }
    CTextEditPanel* ScriptPanel() const { return m_scriptPanel; }

    // The windows' callbacks: the class lookup, the name input and the
    // script panel (1 OK, 0 going away).
    static void OnClassChosen(void* data, int32_t value, CLookupWindow* window);
    static void OnNameEntered(void* data, int32_t result, const char* text);
    static void OnScript(void* data, int32_t code, intptr_t value);

private:
    void ConfirmScript();
    void SetSubmode(int32_t submode);

    int32_t m_submode = kNpcSubmodeNone;
    CLookupWindow* m_classLookup = nullptr;
    CInputWindow* m_nameInput = nullptr;
    CTextEditPanel* m_scriptPanel = nullptr;
    int32_t m_addX = 0;
    int32_t m_addY = 0;
    int32_t m_classIndex = -1;
    std::string m_name;
    int32_t m_selected = -1;
    bool m_moving = false;
};

CEditorModule* MakeNpcEditor(CEditorMapView* view);
