#include "core/EventKeyTable.h"

#include "core/KeyNames.h"
#include "core/Translator.h"
#include "platform/win32/GamePath.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <string>

GameEventHandler g_GameEventHandlers[kGameEventCount] = {};
CEventKeyTable* g_EventKeyTable = nullptr;
CIconKeyList* g_IconKeyList = nullptr;

namespace {

constexpr const char* kKeyListFile = "keylist.txt";
constexpr int32_t kEventNameGroup = 10000;
constexpr int32_t kFirstEventName = 700;

const TKey kFixedKeys[kFirstAssignableEvent] = {
    {0, 0x2A, 0},
    {0, 0x91, 0},
    {0, 0x77, 0},
    {0, 0x78, 0},
};

bool KeyLess(const TKey& a, const TKey& b)
{
    if (a.virtualKey != b.virtualKey)
        return a.virtualKey < b.virtualKey;
    if (a.character != b.character)
        return a.character < b.character;
    return a.modifiers < b.modifiers;
}

bool IsAssignable(int event)
{
    return event >= kFirstAssignableEvent && event < kGameEventCount;
}

// Skips blanks and "#" comment lines; false at the end of the file.
bool SkipToEntry(FILE* file)
{
    for (;;) {
        int c = std::fgetc(file);
        while (c != EOF && std::isspace(c))
            c = std::fgetc(file);
        if (c == EOF)
            return false;
        if (c != '#') {
            std::ungetc(c, file);
            return true;
        }
        while (c != EOF && c != '\n')
            c = std::fgetc(file);
    }
}

bool ReadWord(FILE* file, std::string& word)
{
    char buffer[256];
    if (std::fscanf(file, "%255s", buffer) != 1)
        return false;
    word = buffer;
    return true;
}

// An id, then the modifier words, the key name and the character; false when
// the reading ends.
bool ReadEntry(FILE* file, int32_t* id, TKey* key)
{
    if (!SkipToEntry(file) || std::fscanf(file, "%d", id) != 1 || *id == 0)
        return false;
    *key = TKey{};
    std::string word;
    for (;;) {
        if (!ReadWord(file, word))
            return false;
        if (strcasecmp(word.c_str(), "shift") == 0)
            key->modifiers |= 4;
        else if (strcasecmp(word.c_str(), "alt") == 0)
            key->modifiers |= 2;
        else if (strcasecmp(word.c_str(), "ctrl") == 0)
            key->modifiers |= 1;
        else
            break;
    }
    if (word == "-" && !ReadWord(file, word))
        return false;
    key->virtualKey = GetKeyCode(word.c_str());
    int c = std::fgetc(file);
    while (c != EOF && std::isspace(c))
        c = std::fgetc(file);
    if (c == EOF)
        return false;
    key->character = c == '-' ? 0 : uint8_t(c);
    return true;
}

void WriteKeyLine(FILE* file, int32_t id, const TKey& key)
{
    if (key.character) {
        std::fprintf(file, "%d\t-\t-\t%c\n", id, key.character);
        return;
    }
    std::fprintf(file, "%d\t", id);
    if (!key.modifiers)
        std::fputs("- ", file);
    if (key.modifiers & 4)
        std::fputs("shift ", file);
    if (key.modifiers & 2)
        std::fputs("alt ", file);
    if (key.modifiers & 1)
        std::fputs("ctrl ", file);
    std::fprintf(file, "%s\t-\n", GetKeyName(key.virtualKey));
}

} // namespace

CEventKeyTable::CEventKeyTable()
{
    if (FILE* file = GameFopen(kKeyListFile, "r")) {
        Read(file);
        std::fclose(file);
    }
    for (int event = 0; event < kFirstAssignableEvent; ++event)
        SetEventKey(event, kFixedKeys[event]);
}

int CEventKeyTable::FindKey(const TKey& key) const
{
    auto found = std::lower_bound(m_lookup.begin(), m_lookup.end(), key,
                                  [](const Lookup& entry, const TKey& wanted) { return KeyLess(entry.key, wanted); });
    if (found == m_lookup.end() || !(found->key == key))
        return -1;
    return int(found - m_lookup.begin());
}

int CEventKeyTable::GetEventOfKey(const TKey& key) const
{
    const int index = FindKey(key);
    return index < 0 ? kGameEventCount : m_lookup[size_t(index)].event;
}

int CEventKeyTable::OnKey(int character, int virtualKey, int modifiers)
{
    const int index = FindKey(TKey{uint8_t(character), virtualKey, modifiers});
    if (index < 0)
        return 0;
    const int event = m_lookup[size_t(index)].event;
    if (IsAssignable(event) && !m_enabled)
        return 0;
    if (g_GameEventHandlers[event])
        g_GameEventHandlers[event]();
    return 1;
}

void CEventKeyTable::RemoveKey(const TKey& key)
{
    const int index = FindKey(key);
    if (index < 0 || !IsAssignable(m_lookup[size_t(index)].event))
        return;
    m_events[m_lookup[size_t(index)].event] = TKey{};
    m_lookup.erase(m_lookup.begin() + index);
}

void CEventKeyTable::SetEventKey(int event, const TKey& key)
{
    if (event < 0 || event >= kGameEventCount)
        return;
    if (key.IsBound())
        RemoveKey(key);
    std::erase_if(m_lookup, [event](const Lookup& entry) { return entry.event == event; });
    m_events[event] = key;
    if (!key.IsBound())
        return;
    m_lookup.push_back({key, event});
    std::sort(m_lookup.begin(), m_lookup.end(),
              [](const Lookup& a, const Lookup& b) { return KeyLess(a.key, b.key); });
}

void CEventKeyTable::Read(FILE* file)
{
    int32_t id = 0;
    TKey key;
    while (ReadEntry(file, &id, &key)) {
        if (id < 0)
            SetEventKey(~id, key);
    }
}

void CEventKeyTable::WriteEvents(FILE* file) const
{
    std::fputs("# List of keybindings.  File automatically generated\n"
               "# Format is as follows :\n"
               "#    UniqueID\t\t< 0 for an Event, > 0 for a floating icon\n"
               "#\tFlags\t\t\tCombination of SHIFT, ALT, CTRL\n"
               "#\tKeyname\t\t\tfor VK_* keys\n"
               "#    Character code\tFor simple Ascii\n"
               "#\t\tCharacter gets priority over Keycode\n\n",
               file);
    for (int event = 0; event < kGameEventCount; ++event) {
        // An event is named by the text table, when one is loaded.
        if (g_Translator.FindEntry(kEventNameGroup, kFirstEventName + event))
            std::fprintf(file, "# %s%s", g_Translator.GetText(kEventNameGroup, kFirstEventName + event),
                         IsAssignable(event) ? "\n" : "  (fixed)\n");
        WriteKeyLine(file, ~event, m_events[event]);
    }
}

int CEventKeyTable::Save()
{
    FILE* file = GameFopen(kKeyListFile, "w");
    if (!file)
        return 0;
    WriteEvents(file);
    std::fputs("# Floating icon keys : ******************************\n", file);
    GetIconKeyList()->Write(file);
    return std::fclose(file) == 0 ? 1 : 0;
}

int CEventKeyTable::Write()
{
    const int saved = Save();
    m_lookup.clear();
    m_lookup.shrink_to_fit();
    return saved;
}

CIconKeyList::CIconKeyList()
{
    GetEventKeyTable();
    if (FILE* file = GameFopen(kKeyListFile, "r")) {
        Read(file);
        std::fclose(file);
    }
}

int CIconKeyList::IndexOfIcon(int32_t icon) const
{
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].icon == icon)
            return int(i);
    return -1;
}

void CIconKeyList::Assign(int32_t icon, const TKey& key)
{
    if (key.IsBound()) {
        for (Entry& entry : m_entries) {
            const bool same = key.character ? entry.key.character == key.character
                                            : entry.key.virtualKey == key.virtualKey &&
                                                  entry.key.modifiers == key.modifiers && !entry.key.character;
            if (entry.icon != icon && same)
                entry.key = TKey{};
        }
    }
    const int index = IndexOfIcon(icon);
    if (index >= 0)
        m_entries[size_t(index)].key = key;
    else
        m_entries.push_back({icon, key});
}

TKey CIconKeyList::Find(int32_t icon) const
{
    const int index = IndexOfIcon(icon);
    return index < 0 ? TKey{} : m_entries[size_t(index)].key;
}

void CIconKeyList::Read(FILE* file)
{
    int32_t id = 0;
    TKey key;
    while (ReadEntry(file, &id, &key)) {
        if (id > 0 && GetEventKeyTable()->GetEventOfKey(key) == kGameEventCount)
            Assign(id, key);
    }
}

void CIconKeyList::Write(FILE* file) const
{
    for (const Entry& entry : m_entries)
        WriteKeyLine(file, entry.icon, entry.key);
}

CEventKeyTable* GetEventKeyTable()
{
    if (!g_EventKeyTable)
        g_EventKeyTable = new CEventKeyTable;
    return g_EventKeyTable;
}

CIconKeyList* GetIconKeyList()
{
    if (!g_IconKeyList)
        g_IconKeyList = new CIconKeyList;
    return g_IconKeyList;
}
