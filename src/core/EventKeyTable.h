// The key bindings of the twenty game events and of the quick bar's floating
// icons, kept in "keylist.txt".
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// A key: a character (0 none) or a virtual key with modifiers (1 Ctrl,
// 2 Alt, 4 Shift).
struct TKey {
    uint8_t character = 0;
    int32_t virtualKey = 0;
    int32_t modifiers = 0;

    bool operator==(const TKey&) const = default;
    bool IsBound() const { return character || virtualKey; }
};

constexpr int kGameEventCount = 20;
// Events 0 to 3 keep the keys the table gives them.
constexpr int kFirstAssignableEvent = 4;

// The event handlers; those of subsystems not built yet are null.
using GameEventHandler = void (*)();
extern GameEventHandler g_GameEventHandlers[kGameEventCount];

class CEventKeyTable {
public:
    // Reads "keylist.txt" when it opens, then sets the fixed keys and
    // loads the event names.
    CEventKeyTable();

    // Reads the lines of `file`, then sets the fixed keys over them.
    void ReadWithFixed(FILE* file);

    // 1 when the key triggered an event (its handler called), else 0.
    int OnKey(int character, int virtualKey, int modifiers);
    // The event holding the key, or kGameEventCount.
    int GetEventOfKey(const TKey& key) const;
    int FindKey(const TKey& key) const;
    void SetEventKey(int event, const TKey& key);
    // Unbinds the assignable event holding the key; fixed keys stay.
    void RemoveKey(const TKey& key);
    // Unbinds an assignable event (4 to 19); other indices do nothing.
    void RemoveEventKey(int event);
    const TKey& EventKey(int event) const { return m_events[event]; }

    // Lines with an id below 0 bind events; a damaged line is skipped with
    // a warning naming it.
    void Read(FILE* file);

    // The names of the events: text 700 + event of group 10000.
    void LoadNames();
    void SetName(int event, const char* text);
    void FreeNames();
    // Empty when the event has no name.
    const char* Name(int event) const { return m_names[event].c_str(); }

    // Writes "keylist.txt": the events, then the icon keys; 0 on failure.
    int Save();
    // Saves, then frees the lookup array and the names (at shutdown).
    int Write();

    // 0 while the key-bindings window is open: events 4 to 19 do nothing.
    int m_enabled = 1;

private:
    struct Lookup {
        TKey key;
        int32_t event;
    };
    void WriteEvents(FILE* file) const;

    TKey m_events[kGameEventCount];
    std::vector<Lookup> m_lookup;
    std::string m_names[kGameEventCount];
};

// The keys of the quick bar's floating icons, by icon key number (above 0).
class CIconKeyList {
public:
    // Reads the icon lines of "keylist.txt" (the event table made first).
    CIconKeyList();

    int IndexOfIcon(int32_t icon) const;
    // The first entry holding the key, -1 when none: by character when one
    // is given, else by virtual key and modifiers.
    int FindByKey(const TKey& key) const;
    // The icon's key; another icon holding it loses it, its quick-bar
    // control's hotkey too.
    void Assign(int32_t icon, const TKey& key);
    // -1 when no entry holds the key; else that icon loses it, and 0.
    int RemoveKey(const TKey& key);
    // Appends without checks.
    void Append(int32_t icon, const TKey& key);
    TKey Find(int32_t icon) const;
    void Read(FILE* file);
    void Write(FILE* file) const;

    struct Entry {
        int32_t icon;
        TKey key;
    };
    const std::vector<Entry>& Entries() const { return m_entries; }

private:
    std::vector<Entry> m_entries;
};

// Called when an icon loses its key, so that the quick bar can clear its
// control's hotkey; null when there is no quick bar.
using IconKeyClearedHook = void (*)(int32_t icon);
void SetIconKeyClearedHook(IconKeyClearedHook hook);

// Events 4 to 19 can be given other keys.
bool IsAssignableEvent(int event);

// Made on first use.
extern CEventKeyTable* g_EventKeyTable;
extern CIconKeyList* g_IconKeyList;
CEventKeyTable* GetEventKeyTable();
CIconKeyList* GetIconKeyList();
