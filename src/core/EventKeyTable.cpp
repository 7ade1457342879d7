/*
 * Keeps the keys bound to game events and to floating icons and stores both in one text file,
 * "keylist.txt". The sign of an entry's id tells them apart: negative ids are events, positive
 * ones icons. Both readers go through the same scanner and each keeps only its own entries. A key
 * press is looked up in a sorted list of bound keys, and the event found there runs its handler.
 * Events take precedence over icons when the file is read, so the icon list needs the event table
 * to exist first.
 */
#include "core/EventKeyTable.h"

#include "core/Error.h"
#include "core/KeyNames.h"
#include "core/ReplacementFile.h"
#include "core/Translator.h"
#include "platform/win32/GamePath.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <string>
#include <utility>

// Indexed by event number. A slot may stay null: its key then still counts as handled, but nothing
// runs.
GameEventHandler g_GameEventHandlers[kGameEventCount] = {};
CEventKeyTable* g_EventKeyTable = nullptr;
CIconKeyList* g_IconKeyList = nullptr;

namespace {

constexpr const char* kKeyListFile = "keylist.txt";
constexpr int32_t kEventNameGroup = 10000;
// Event n is named by entry 700 + n of the group above, so event 5 takes its name from entry 705.
constexpr int32_t kFirstEventName = 700;

// Indexed by event. These are set again after each reading of the file, so an entry for one of
// these events does not last.
const TKey kFixedKeys[kFirstAssignableEvent] = {
    {0, 0x2A, 0},
    {0, 0x91, 0},
    {0, 0x77, 0},
    {0, 0x78, 0},
};

// The order of the lookup list: key code, then character, then modifiers. Sorting and searching
// both rely on it; if they used different orders, the binary search would miss bound keys.
bool KeyLess(const TKey& a, const TKey& b)
{
    if (a.virtualKey != b.virtualKey)
        return a.virtualKey < b.virtualKey;
    if (a.character != b.character)
        return a.character < b.character;
    return a.modifiers < b.modifiers;
}

// The file read word by word: blanks, tabs and line ends separate, so an
// entry may run over several lines; words are at most 255 characters (a
// longer one goes on as the next word).
class CKeyTextScanner {
public:
    explicit CKeyTextScanner(std::string text) : m_text(std::move(text)) {}

    bool AtEnd()
    {
        SkipBlanks();
        return m_pos >= m_text.size();
    }
    // Valid only after AtEnd has returned false. That call also skips blanks and comment lines, so
    // this is then the first character of the next word.
    char Peek() const { return m_text[m_pos]; }
    bool Word(std::string* word)
    {
        if (AtEnd())
            return false;
        const size_t start = m_pos;
        while (m_pos < m_text.size() && m_pos - start < kWordMax && !IsBlank(m_text[m_pos]))
            ++m_pos;
        word->assign(m_text, start, m_pos - start);
        return true;
    }
    // A decimal number with an optional sign; nothing is taken on failure.
    bool Integer(int32_t* value)
    {
        if (AtEnd())
            return false;
        size_t end = m_pos;
        if (m_text[end] == '-' || m_text[end] == '+')
            ++end;
        const size_t digits = end;
        while (end < m_text.size() && std::isdigit(static_cast<unsigned char>(m_text[end])))
            ++end;
        // At most ten digits, so that stoll cannot overflow and throw. The range check after it is
        // still needed: 2147483648 has ten digits but does not fit an int32.
        if (end == digits || end - digits > 10)
            return false;
        const long long parsed = std::stoll(m_text.substr(m_pos, end - m_pos));
        if (parsed < INT32_MIN || parsed > INT32_MAX)
            return false;
        *value = int32_t(parsed);
        m_pos = end;
        return true;
    }
    bool Character(char* c)
    {
        if (AtEnd())
            return false;
        *c = m_text[m_pos++];
        return true;
    }

    size_t Position() const { return m_pos; }
    // To the start of the line after the one of `from`.
    void ResumeAfterLineOf(size_t from)
    {
        // May move backwards. A damaged entry can have taken words from the lines below it, and
        // those lines are then read again as entries of their own.
        m_pos = std::min(from, m_text.size());
        while (m_pos < m_text.size() && m_text[m_pos] != '\n')
            ++m_pos;
        if (m_pos < m_text.size())
            ++m_pos;
    }
    // The line of the reading position, from 1.
    int Line() const { return 1 + int(std::count(m_text.begin(), m_text.begin() + std::ptrdiff_t(m_pos), '\n')); }

private:
    static constexpr size_t kWordMax = 255;
    static bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
    // Whether only blanks stand before `at` on its line.
    bool LineStartsAt(size_t at) const
    {
        // Tells a comment from a key: in "12 - - #" the "#" follows other words, so it is the
        // character bound to icon 12.
        while (at > 0 && m_text[at - 1] != '\n') {
            if (!IsBlank(m_text[at - 1]))
                return false;
            --at;
        }
        return true;
    }
    // Blanks, and lines whose first word begins with "#" (comments).
    void SkipBlanks()
    {
        while (m_pos < m_text.size()) {
            if (IsBlank(m_text[m_pos])) {
                ++m_pos;
            } else if (m_text[m_pos] == '#' && LineStartsAt(m_pos)) {
                // Stops on the line end itself, which the next round skips as a blank.
                while (m_pos < m_text.size() && m_text[m_pos] != '\n')
                    ++m_pos;
            } else {
                break;
            }
        }
    }

    std::string m_text;
    size_t m_pos = 0;
};

// Modifier words in any order, the key name (after a lone dash), then the
// key's character, a dash for none. A character the line cannot hold comes
// as a name ("char_2d"). False when the file ends first or no key is named.
bool ReadKeySpec(CKeyTextScanner& scanner, TKey* key)
{
    *key = TKey{};
    std::string word;
    for (;;) {
        if (!scanner.Word(&word))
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
    // A dash stands where no modifier is given, so the name is the word after it. An unbound key
    // has a second dash as its name.
    if (word == "-" && !scanner.Word(&word))
        return false;
    key->virtualKey = KeyBindingCode(word.c_str());
    char character = 0;
    if (!scanner.Character(&character))
        return false;
    // A dash in this column means that no character is given, so the name is tried as a character
    // name first. This is also why a real dash can only be stored by name.
    key->character = character == '-' ? KeyCharacterCode(word.c_str()) : uint8_t(character);
    // A character key drops its key code and modifiers. The lookup compares all three parts, so
    // such a key is found only when the other two are asked for as 0.
    if (key->character)
        key->virtualKey = key->modifiers = 0;
    // Modifiers alone are no key.
    return key->character || key->virtualKey || !key->modifiers;
}

// Every entry of the file in order, up to an id of 0. Entries are read as
// words, so one may run over several lines. An entry that does not read
// costs only itself: the reading goes on at the line after the one it began
// on, with a warning naming that line.
template <class Act>
void ReadEntries(FILE* file, Act&& act)
{
    // Held in memory as a whole because recovery from a damaged entry goes back in the text.
    std::string text;
    for (int c; (c = std::fgetc(file)) != EOF;)
        text.push_back(char(c));
    CKeyTextScanner scanner(std::move(text));
    while (!scanner.AtEnd()) {
        const size_t start = scanner.Position();
        // A "#" where an entry may begin comments out the rest of its line.
        if (scanner.Peek() == '#') {
            scanner.ResumeAfterLineOf(start);
            continue;
        }
        // Taken before the entry is read, since a failed reading may already stand some lines
        // further down.
        const int line = scanner.Line();
        int32_t id = 0;
        TKey key;
        // An id of 0 ends the list and needs no key after it. Words left over behind a complete
        // entry are tried as the next entry; if they do not begin with a number, they give the
        // warning and the rest of their line is skipped.
        if (!scanner.Integer(&id) || (id != 0 && !ReadKeySpec(scanner, &key))) {
            Warning("keylist.txt line %d is damaged: it is skipped", line);
            scanner.ResumeAfterLineOf(start);
            continue;
        }
        if (id == 0)
            return;
        act(id, key);
    }
}

// Told the id of an icon that lost its key to another icon or through RemoveKey. It is not called
// when an icon is merely given a different key.
IconKeyClearedHook g_iconKeyCleared = nullptr;

// Writes the forms ReadKeySpec reads, so the two have to change together. An unbound key gets a
// line too, so that reading the file back leaves the entry unbound.
void WriteKeyLine(FILE* file, int32_t id, const TKey& key)
{
    if (key.character) {
        // A named character puts its name in the key column and a dash in the character column,
        // which sends the reader to the name.
        if (const char* name = KeyCharacterName(key.character))
            std::fprintf(file, "%d\t- %s\t-\n", id, name);
        else
            std::fprintf(file, "%d\t-\t-\t%c\n", id, key.character);
        return;
    }
    if (!key.virtualKey) {
        std::fprintf(file, "%d\t- -\t-\n", id);
        return;
    }
    // Modifiers are added up from shift 4, alt 2 and ctrl 1, so a value of 5 is written as "shift
    // ctrl".
    std::fprintf(file, "%d\t", id);
    if (!key.modifiers)
        std::fputs("- ", file);
    if (key.modifiers & 4)
        std::fputs("shift ", file);
    if (key.modifiers & 2)
        std::fputs("alt ", file);
    if (key.modifiers & 1)
        std::fputs("ctrl ", file);
    std::fprintf(file, "%s\t-\n", KeyBindingName(key.virtualKey));
}

} // namespace

// Events below this range are fixed: RemoveKey leaves their keys alone, and OnKey runs them even
// while the table is disabled.
bool IsAssignableEvent(int event)
{
    return event >= kFirstAssignableEvent && event < kGameEventCount;
}

void SetIconKeyClearedHook(IconKeyClearedHook hook)
{
    g_iconKeyCleared = hook;
}

// Without a file the assignable events start unbound. The fixed keys are set after the reading so
// that they replace what the file says about those events.
CEventKeyTable::CEventKeyTable()
{
    if (FILE* file = GameFopen(kKeyListFile, "r")) {
        Read(file);
        std::fclose(file);
    }
    for (int event = 0; event < kFirstAssignableEvent; ++event)
        SetEventKey(event, kFixedKeys[event]);
    LoadNames();
}

// Reads over the present bindings without clearing them: an event that the file does not name
// keeps its key unless another entry takes it.
void CEventKeyTable::ReadWithFixed(FILE* file)
{
    Read(file);
    for (int event = 0; event < kFirstAssignableEvent; ++event)
        SetEventKey(event, kFixedKeys[event]);
}

int CEventKeyTable::FindKey(const TKey& key) const
{
    auto found = std::lower_bound(m_lookup.begin(), m_lookup.end(), key,
                                  [](const Lookup& entry, const TKey& wanted) { return KeyLess(entry.key, wanted); });
    // The search returns the first entry that is not less than the key, which may be a different
    // key or the end, so equality is tested separately. The index holds only until the list next
    // changes.
    if (found == m_lookup.end() || !(found->key == key))
        return -1;
    return int(found - m_lookup.begin());
}

int CEventKeyTable::GetEventOfKey(const TKey& key) const
{
    const int index = FindKey(key);
    return index < 0 ? kGameEventCount : m_lookup[size_t(index)].event;
}

// Returns 1 when the key belongs to an event, with or without a handler, and 0 when it is unbound
// or its event is assignable while the table is disabled.
int CEventKeyTable::OnKey(int character, int virtualKey, int modifiers)
{
    const int index = FindKey(TKey{uint8_t(character), virtualKey, modifiers});
    if (index < 0)
        return 0;
    const int event = m_lookup[size_t(index)].event;
    if (IsAssignableEvent(event) && !m_enabled)
        return 0;
    if (g_GameEventHandlers[event])
        g_GameEventHandlers[event]();
    return 1;
}

void CEventKeyTable::RemoveKey(const TKey& key)
{
    const int index = FindKey(key);
    if (index < 0 || !IsAssignableEvent(m_lookup[size_t(index)].event))
        return;
    // Both records are cleared, the event's own key and the lookup entry. RemoveEventKey passes
    // this very slot as `key`, so `key` must not be read after this line. The erase comes last
    // because the index is used here.
    m_events[m_lookup[size_t(index)].event] = TKey{};
    m_lookup.erase(m_lookup.begin() + index);
}

void CEventKeyTable::RemoveEventKey(int event)
{
    if (IsAssignableEvent(event) && m_events[event].IsBound())
        RemoveKey(m_events[event]);
}

// Binds an event to one key, or unbinds it when the key is empty. If assignable event 7 holds "a"
// and event 9 is given "a", event 7 ends up without a key. Numbers outside the event range are
// ignored.
void CEventKeyTable::SetEventKey(int event, const TKey& key)
{
    if (event < 0 || event >= kGameEventCount)
        return;
    if (key.IsBound())
        RemoveKey(key);
    // Drops the event's previous key, which would otherwise go on triggering it beside the new
    // one.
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
    ReadEntries(file, [this](int32_t id, const TKey& key) {
        // The complement maps -1 to event 0 and -8 to event 7. Event 0 thus gets an id other than
        // 0, which is kept for the end of the list.
        if (id < 0)
            SetEventKey(~id, key);
    });
}

void CEventKeyTable::LoadNames()
{
    for (int event = 0; event < kGameEventCount; ++event) {
        // An event is named by the text table, when one is loaded.
        const int32_t id = kFirstEventName + event;
        // An event without a text gets an empty name, and WriteEvents then leaves out its comment
        // line.
        SetName(event, g_Translator.FindEntry(kEventNameGroup, id) ? g_Translator.GetText(kEventNameGroup, id)
                                                                   : nullptr);
    }
}

void CEventKeyTable::SetName(int event, const char* text)
{
    if (event >= 0 && event < kGameEventCount)
        m_names[event] = text ? text : "";
}

void CEventKeyTable::FreeNames()
{
    // Swapping with an empty string gives the memory back, which clear() need not do.
    for (std::string& name : m_names)
        std::string().swap(name);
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
        // Names are written only as "#" lines for people to read; the reader skips them and goes
        // by the ids.
        if (!m_names[event].empty())
            std::fprintf(file, "# %s%s", m_names[event].c_str(), IsAssignableEvent(event) ? "\n" : "  (fixed)\n");
        WriteKeyLine(file, ~event, m_events[event]);
    }
}

// Written beside the old file and renamed over it: a failed write keeps
// the old bindings.
int CEventKeyTable::Save()
{
    TReplacementFile file;
    if (!file.Open(kKeyListFile))
        return 0;
    WriteEvents(file.File());
    std::fputs("# Floating icon keys : ******************************\n", file.File());
    // If no icon list exists yet, this creates it from the old "keylist.txt", which is still in
    // place until the commit. The icon keys are therefore carried over even when nothing has used
    // them so far.
    GetIconKeyList()->Write(file.File());
    return file.Commit() ? 1 : 0;
}

// Saves and then gives up the lookup list and the names, whether or not the saving worked. Saving
// has to come first because it writes the names. Afterwards OnKey finds no event until keys are
// set again.
int CEventKeyTable::Write()
{
    const int saved = Save();
    m_lookup.clear();
    m_lookup.shrink_to_fit();
    FreeNames();
    return saved;
}

CIconKeyList::CIconKeyList()
{
    // Read asks the event table whether a key is taken, so that table is built before the first
    // icon entry is read.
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

// A character decides alone; without one, key code and modifiers must both match an entry that has
// no character. An unbound key would match the first unbound entry, so callers test for that
// beforehand.
int CIconKeyList::FindByKey(const TKey& key) const
{
    for (size_t i = 0; i < m_entries.size(); ++i) {
        const TKey& held = m_entries[i].key;
        const bool same = key.character ? held.character == key.character
                                        : !held.character && held.virtualKey == key.virtualKey &&
                                              held.modifiers == key.modifiers;
        if (same)
            return int(i);
    }
    return -1;
}

// Gives a key to one icon and takes it from the others. If icon 12 holds "a" and icon 15 is given
// "a", entry 12 stays in the list without a key, the hook is told 12, and entry 15 is changed or
// added.
void CIconKeyList::Assign(int32_t icon, const TKey& key)
{
    // An unbound key is held by no one: clearing an icon takes nothing from others.
    if (key.IsBound()) {
        for (Entry& entry : m_entries) {
            if (entry.icon == icon || !entry.key.IsBound())
                continue;
            const bool same = key.character ? entry.key.character == key.character
                                            : !entry.key.character && entry.key.virtualKey == key.virtualKey &&
                                                  entry.key.modifiers == key.modifiers;
            if (!same)
                continue;
            entry.key = TKey{};
            // Called in the middle of the loop, so the hook must not add entries to this list.
            if (g_iconKeyCleared)
                g_iconKeyCleared(entry.icon);
        }
    }
    const int index = IndexOfIcon(icon);
    if (index >= 0)
        m_entries[size_t(index)].key = key;
    else
        m_entries.push_back({icon, key});
}

// Returns 0 when an icon lost the key and -1 when the key is unbound or no icon holds it. The
// entry itself stays, so the icon is still written to the file.
int CIconKeyList::RemoveKey(const TKey& key)
{
    if (!key.IsBound())
        return -1;
    const int index = FindByKey(key);
    if (index < 0)
        return -1;
    Entry& entry = m_entries[size_t(index)];
    entry.key = TKey{};
    if (g_iconKeyCleared)
        g_iconKeyCleared(entry.icon);
    return 0;
}

// Adds an entry without the checks of Assign. An icon that is already listed would get a second
// entry, which Find does not reach because it stops at the first.
void CIconKeyList::Append(int32_t icon, const TKey& key)
{
    m_entries.push_back({icon, key});
}

// An unknown icon and an icon without a key both give an unbound key.
TKey CIconKeyList::Find(int32_t icon) const
{
    const int index = IndexOfIcon(icon);
    return index < 0 ? TKey{} : m_entries[size_t(index)].key;
}

void CIconKeyList::Read(FILE* file)
{
    ReadEntries(file, [this](int32_t id, const TKey& key) {
        // A key that an event holds is not given to an icon. When two icon entries name the same
        // key, the later one keeps it.
        if (id > 0 && GetEventKeyTable()->GetEventOfKey(key) == kGameEventCount)
            Assign(id, key);
    });
}

void CIconKeyList::Write(FILE* file) const
{
    for (const Entry& entry : m_entries)
        WriteKeyLine(file, entry.icon, entry.key);
}

// Built on first use. The global is set only after the constructor returns, so the constructor
// must not call this function.
CEventKeyTable* GetEventKeyTable()
{
    if (!g_EventKeyTable)
        g_EventKeyTable = new CEventKeyTable;
    return g_EventKeyTable;
}

// The first call also builds the event table, through the list's constructor.
CIconKeyList* GetIconKeyList()
{
    if (!g_IconKeyList)
        g_IconKeyList = new CIconKeyList;
    return g_IconKeyList;
}
