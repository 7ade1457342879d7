// The items of the clue book's picture lists, and the "Known Spells" source:
// the spell descriptions of "spellnfo.dat" for the spells at least one
// party member knows, with a line block per member.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr const char* kSpellInfoFile = "spellnfo.dat";
// The spell mask's words: the 96 spells of a character.
constexpr int kSpellInfoMaskWords = 3;

// A picture of a list item: an image or an animation of a list; list and
// index -1 for none.
struct TClueBookVisual {
    int32_t isAnimation = 0;
    int32_t list = -1;
    int32_t index = -1;

    bool operator==(const TClueBookVisual&) const = default;
};

class CClueBookSource {
public:
    virtual ~CClueBookSource() = default;
    virtual int32_t Count() = 0;
    virtual TClueBookVisual GetNormalVisual(int32_t item) = 0;
    virtual TClueBookVisual GetHighlightVisual(int32_t item) = 0;
    virtual int32_t GetLineCount(int32_t item) = 0;
    // Empty past the item's lines.
    virtual std::string GetLine(int32_t item, int32_t line) = 0;
    virtual void OnSelect(int32_t) {}
};

// Eight placeholder items of six lines each.
class CDefeatedEnemiesSource : public CClueBookSource {
public:
    int32_t Count() override { return 8; }
    TClueBookVisual GetNormalVisual(int32_t) override { return {1, 1, 1}; }
    TClueBookVisual GetHighlightVisual(int32_t) override { return {1, 1, 0}; }
    int32_t GetLineCount(int32_t) override { return 6; }
    std::string GetLine(int32_t item, int32_t line) override;
};

// The same items; a selected one opens a message box.
class CBuriedItemsSource : public CDefeatedEnemiesSource {
public:
    void OnSelect(int32_t item) override;
};

struct TSpellNote {
    int32_t minimum = 0;
    int32_t maximum = 0;
    std::string text;
};

struct TSpellRecord {
    bool hasTitle = false;
    std::string title;
    TClueBookVisual normal;
    TClueBookVisual highlight;
    std::vector<TSpellNote> notes;
    // Shown on the cost line; the file has no statement for them.
    int32_t points = 0;
    int32_t damage = 0;
    bool hasGeneralNote = false;
    std::string generalNote;
};

// What the list reads of one party member.
struct TSpellMember {
    std::string name;
    // Bit r of word r / 32: spell r known.
    uint32_t mask[kSpellInfoMaskWords] = {};
    uint8_t levels[kSpellInfoMaskWords * 32] = {};
};

class CVEKSpellInfo : public CClueBookSource {
public:
    // Reads "spellnfo.dat"; a missing file gives no records.
    CVEKSpellInfo();
    // Reads `file`; null reads nothing.
    explicit CVEKSpellInfo(const char* file);
    ~CVEKSpellInfo() override = default;

    // Appends the spells of the file; syntax errors end the program.
    void ParseSpellList(const char* file);

    int32_t Count() override;
    TClueBookVisual GetNormalVisual(int32_t item) override;
    TClueBookVisual GetHighlightVisual(int32_t item) override;
    int32_t GetLineCount(int32_t item) override;
    std::string GetLine(int32_t item, int32_t line) override;

    // The record of item n: the position of the (n + 1)-th set bit; -1.
    int32_t RecordOfItem(int32_t item) const;
    int32_t RecordCount() const { return int32_t(m_records.size()); }
    const TSpellRecord& Record(int32_t r) const { return m_records[size_t(r)]; }

protected:
    // The party members in slot order: the game's party.
    virtual std::vector<TSpellMember> Members() const;

private:
    void ParseSpell(TSpellRecord& record);
    std::vector<std::string> Lines(int32_t item);
    void ReadMembers();

    std::vector<TSpellRecord> m_records;
    std::vector<TSpellMember> m_members;
    uint32_t m_mask[kSpellInfoMaskWords] = {};
    int32_t m_bits = 0;
};
