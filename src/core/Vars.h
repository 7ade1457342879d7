// Named integers in named categories: names turn into numbers and back. Names
// compare without regard to case; every lookup takes the first match in order.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TVarsEntry {
public:
    TVarsEntry(const char* name, int32_t value);
    const char* Name() const { return m_name.c_str(); }
    void SetName(const char* name) { m_name = name ? name : ""; }

    int32_t value = 0;
    // Set when the set is saved or loaded; -1 before.
    int32_t saveNumber = -1;

private:
    std::string m_name;
};

class TVarsCategory {
public:
    explicit TVarsCategory(const char* name);
    const char* Name() const { return m_name.c_str(); }

    int GetValue(const char* name, int32_t* out) const;
    void SetValue(const char* name, int32_t value);
    int FindEntry(const char* name, TVarsEntry** out) const;
    int FindBySaveNumber(int32_t number, TVarsEntry** out) const;
    // The first entry with that value, or null.
    const char* GetName(int32_t value) const;
    // Returns the new number of entries.
    int AddEntry(const char* name, int32_t value);

    int32_t Count() const { return int32_t(m_entries.size()); }
    TVarsEntry* Entry(int32_t index) const { return m_entries[size_t(index)].get(); }

private:
    friend class TVars;
    std::string m_name;
    std::vector<std::unique_ptr<TVarsEntry>> m_entries;
};

// Makes some categories live views of other data.
class TVarsHooks {
public:
    virtual ~TVarsHooks() = default;
    virtual void OnGet(const char* category, const char* name, int32_t* value) = 0;
    virtual void OnSet(const char* category, const char* name, int32_t value) = 0;
};

class TVars {
public:
    TVars() = default;
    virtual ~TVars() = default;
    TVars(const TVars&) = delete;
    TVars& operator=(const TVars&) = delete;

    // Whole set through the save stream's current file.
    virtual void Save();
    virtual void Load();

    // Appends an entry (to a new category when none has the name); returns
    // the category's new number of entries.
    int Add(const char* name, const char* category, int32_t value);
    // 1 and the value (after the get hook) of the first such entry; 0 leaves
    // `out` unchanged.
    int GetValue(const char* name, const char* category, int32_t* out) const;
    // Calls the set hook first, found or not; then sets the first entry of
    // that name in the first category of that name.
    void SetValue(const char* name, const char* category, int32_t value);
    const char* GetName(const char* category, int32_t value) const;
    int FindEntry(const char* name, const char* category, TVarsEntry** out) const;
    int FindBySaveNumber(int32_t number, TVarsEntry** out) const;

    void SetHooks(TVarsHooks* hooks) { m_hooks = hooks; }
    TVarsHooks* Hooks() const { return m_hooks; }
    // The first category of that name, or null.
    TVarsCategory* FindCategory(const char* name) const;
    int32_t CategoryCount() const { return int32_t(m_categories.size()); }
    TVarsCategory* Category(int32_t index) const { return m_categories[size_t(index)].get(); }
    void Clear();
    // A new category at the end, even when one of that name exists.
    TVarsCategory* AppendCategory(const char* name);
    void Swap(TVars& other) { m_categories.swap(other.m_categories); }

private:
    std::vector<std::unique_ptr<TVarsCategory>> m_categories;
    TVarsHooks* m_hooks = nullptr;
};
