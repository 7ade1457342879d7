// Ten numbered save slots, each a small file "save%d.keltaron" in the
// working folder: two header values, two texts, a date and a thumbnail.
// The files hold no game; the slot screen writes placeholder headers.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

struct TSprite;

constexpr int kSaveSlotCount = 10;
constexpr int kSaveSlotThumbnailSide = 50;

// The date fields in file order.
enum ESaveSlotDate : int {
    kSlotDay,
    kSlotMonth, // 0 to 11
    kSlotYear,
    kSlotHour,
    kSlotMinute,
    kSlotSixth,
    kSlotDateCount,
};

struct TSaveSlotRecord {
    uint32_t value1 = 0;
    uint32_t value2 = 0;
    std::string text1;
    std::string text2;
    int32_t date[kSlotDateCount] = {};
    // Owned; freed with the record.
    TSprite* thumbnail = nullptr;

    TSaveSlotRecord() = default;
    ~TSaveSlotRecord();
    TSaveSlotRecord(const TSaveSlotRecord&) = delete;
    TSaveSlotRecord& operator=(const TSaveSlotRecord&) = delete;
};

class CSaveSlots {
public:
    CSaveSlots() = default;
    ~CSaveSlots();
    CSaveSlots(const CSaveSlots&) = delete;
    CSaveSlots& operator=(const CSaveSlots&) = delete;

    int Count() const { return kSaveSlotCount; }
    // "save%d.keltaron" of the slot.
    const char* FileName(int slot);
    // The slot's record, read when not yet kept: the file stays open after
    // the thumbnail and is the caller's to close (null when the record was
    // kept already, the slot is out of range or the file is missing or
    // damaged). *record is the kept record or null.
    FILE* Read(int slot, TSaveSlotRecord** record);
    // Read, with the file closed; null for an empty slot.
    TSaveSlotRecord* GetRecord(int slot);
    // From *slot + 1 (from 0 when negative), the first slot with a record;
    // *slot becomes its number. Null when none.
    TSaveSlotRecord* NextUsed(int* slot);
    // Deletes the slot's file and record, then writes the record into a new
    // file, which is returned open for the caller to close; null when the
    // file cannot be made or written.
    FILE* Write(int slot, const TSaveSlotRecord& record);
    void Delete(int slot);
    // Read, then the record forgotten.
    FILE* Reread(int slot);
    void Forget(int slot);

private:
    TSaveSlotRecord* m_records[kSaveSlotCount] = {};
    std::string m_name;
};

// Made on first use.
CSaveSlots* SaveSlots();
// Frees the slots (tests).
void FreeSaveSlots();

// The thumbnail the slot screen writes: 0x0D0D with a white X.
TSprite* MakePlaceholderThumbnail();
