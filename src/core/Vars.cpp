/*
 * Keeps named integers in categories, looks them up by name, value or save number, and moves the
 * whole set through the shared save stream. TVars picks the category and TVarsCategory scans its
 * entries in order, so the first match decides. Installed hooks take part only in TVars::GetValue
 * and TVars::SetValue; other lookups see the stored values. Save numbers the entries as it writes
 * them, and Load reads the records back in exactly that order.
 */
#include "core/Vars.h"
#include "core/Error.h"
#include "core/Memory.h"
#include "core/SaveStream.h"

#include <strings.h>

namespace {

bool SameName(const std::string& a, const char* b)
{
    // A null name matches nothing, not even an entry whose name is empty.
    return b && strcasecmp(a.c_str(), b) == 0;
}

void WriteInt(int32_t value)
{
    g_SaveStream.Write(&value, sizeof value);
}

int32_t ReadCount(const char* what)
{
    int32_t value = 0;
    // Counts size the lists that follow, so a negative one is treated as damage.
    if (g_SaveStream.Read(&value, sizeof value) != 1 || value < 0)
        FatalError("Damaged save file: bad %s in the named values", what);
    return value;
}

int32_t ReadInt(const char* what)
{
    int32_t value = 0;
    // Any number is valid here, negative ones included; only a failed read is an error.
    if (g_SaveStream.Read(&value, sizeof value) != 1)
        FatalError("Damaged save file: no %s in the named values", what);
    return value;
}

// The slot words: non-zero where a record follows.
std::vector<int32_t> ReadSlots(int32_t count)
{
    std::vector<int32_t> slots;
    // Save writes no slot words for an empty list, so nothing may be read from the stream.
    if (count == 0)
        return slots;
    int32_t* words = nullptr;
    g_SaveStream.ReadArray(&words, count);
    slots.assign(words, words + count);
    // ReadArray hands over a buffer that is released here once its words are copied.
    MemFree(words);
    return slots;
}

std::string ReadText()
{
    char* text = nullptr;
    g_SaveStream.ReadString(&text);
    std::string copy = text ? text : "";
    MemFree(text);
    return copy;
}

} // namespace

// ---- TVarsEntry

TVarsEntry::TVarsEntry(const char* name, int32_t initial) : value(initial), m_name(name ? name : "") {}

// ---- TVarsCategory

TVarsCategory::TVarsCategory(const char* name) : m_name(name ? name : "") {}

int TVarsCategory::FindEntry(const char* name, TVarsEntry** out) const
{
    for (const auto& entry : m_entries) {
        if (SameName(entry->Name(), name)) {
            // The out pointer is optional and is written only on a match.
            if (out)
                *out = entry.get();
            return 1;
        }
    }
    return 0;
}

int TVarsCategory::GetValue(const char* name, int32_t* out) const
{
    TVarsEntry* entry = nullptr;
    if (!FindEntry(name, &entry))
        return 0;
    if (out)
        *out = entry->value;
    return 1;
}

void TVarsCategory::SetValue(const char* name, int32_t value)
{
    TVarsEntry* entry = nullptr;
    if (FindEntry(name, &entry))
        entry->value = value;
}

int TVarsCategory::FindBySaveNumber(int32_t number, TVarsEntry** out) const
{
    for (const auto& entry : m_entries) {
        // Entries not yet saved or loaded share the number -1, so searching for -1 finds the first
        // of those.
        if (entry->saveNumber == number) {
            if (out)
                *out = entry.get();
            return 1;
        }
    }
    return 0;
}

const char* TVarsCategory::GetName(int32_t value) const
{
    for (const auto& entry : m_entries)
        if (entry->value == value)
            return entry->Name();
    return nullptr;
}

int TVarsCategory::AddEntry(const char* name, int32_t value)
{
    // Duplicate names are not refused. A second one is stored, but lookups by name keep finding
    // the first.
    m_entries.push_back(std::make_unique<TVarsEntry>(name, value));
    return Count();
}

// ---- TVars

TVarsCategory* TVars::FindCategory(const char* name) const
{
    for (const auto& category : m_categories)
        if (SameName(category->m_name, name))
            return category.get();
    return nullptr;
}

int TVars::Add(const char* name, const char* category, int32_t value)
{
    TVarsCategory* found = FindCategory(category);
    if (!found) {
        m_categories.push_back(std::make_unique<TVarsCategory>(category));
        found = m_categories.back().get();
    }
    return found->AddEntry(name, value);
}

int TVars::GetValue(const char* name, const char* category, int32_t* out) const
{
    for (const auto& each : m_categories) {
        if (!SameName(each->m_name, category))
            continue;
        TVarsEntry* entry = nullptr;
        // Goes on to later categories of the same name when this one lacks the entry; SetValue
        // looks only in the first.
        if (!each->FindEntry(name, &entry))
            continue;
        if (out) {
            *out = entry->value;
            // The hook receives the stored value in out and may replace it there, which leaves the
            // entry itself unchanged. Without out it is not called.
            if (m_hooks)
                m_hooks->OnGet(category, name, out);
        }
        return 1;
    }
    return 0;
}

void TVars::SetValue(const char* name, const char* category, int32_t value)
{
    TVarsCategory* found = FindCategory(category);
    // An unknown category ends here before the hook is called, whereas an unknown entry name still
    // reaches the hook.
    if (!found)
        return;
    if (m_hooks)
        m_hooks->OnSet(category, name, value);
    found->SetValue(name, value);
}

const char* TVars::GetName(const char* category, int32_t value) const
{
    TVarsCategory* found = FindCategory(category);
    return found ? found->GetName(value) : nullptr;
}

int TVars::FindEntry(const char* name, const char* category, TVarsEntry** out) const
{
    for (const auto& each : m_categories)
        if (SameName(each->m_name, category) && each->FindEntry(name, out))
            return 1;
    return 0;
}

int TVars::FindBySaveNumber(int32_t number, TVarsEntry** out) const
{
    for (const auto& each : m_categories)
        if (each->FindBySaveNumber(number, out))
            return 1;
    return 0;
}

void TVars::Clear()
{
    // The hooks stay installed.
    m_categories.clear();
}

TVarsCategory* TVars::AppendCategory(const char* name)
{
    m_categories.push_back(std::make_unique<TVarsCategory>(name));
    return m_categories.back().get();
}

void TVars::Save()
{
    // One counter runs across all categories, so numbers are unique in the set: categories of 2
    // and 3 entries get 0 to 1 and 2 to 4.
    int32_t counter = 0;
    WriteInt(int32_t(m_categories.size()));
    // One non-zero word per category, all ahead of the first record, as ReadSlots expects.
    for (size_t i = 0; i < m_categories.size(); ++i)
        WriteInt(1);
    for (const auto& category : m_categories) {
        WriteInt(category->Count());
        g_SaveStream.WriteString(category->Name());
        for (int32_t i = 0; i < category->Count(); ++i)
            WriteInt(1);
        for (const auto& entry : category->m_entries) {
            // Numbers are given afresh on each save, so those from an earlier save or load are
            // overwritten.
            entry->saveNumber = counter++;
            g_SaveStream.WriteString(entry->Name());
            WriteInt(entry->value);
            WriteInt(entry->saveNumber);
        }
    }
}

void TVars::Load()
{
    Clear();
    int32_t categoryCount = ReadCount("category count");
    // All slot words are read before the loop starts, which leaves the stream at the first
    // category record.
    for (int32_t slot : ReadSlots(categoryCount)) {
        // A zero word has no record behind it, so nothing is read for it.
        if (!slot)
            continue;
        int32_t entryCount = ReadCount("entry count");
        std::string name = ReadText();
        auto category = std::make_unique<TVarsCategory>(name.c_str());
        // The entry words come after the category's name, the same order in which Save writes
        // them.
        for (int32_t entrySlot : ReadSlots(entryCount)) {
            if (!entrySlot)
                continue;
            auto entry = std::make_unique<TVarsEntry>(nullptr, 0);
            entry->SetName(ReadText().c_str());
            entry->value = ReadInt("value");
            entry->saveNumber = ReadInt("save number");
            category->m_entries.push_back(std::move(entry));
        }
        // The category joins the set only after its entries have been read.
        m_categories.push_back(std::move(category));
    }
}
