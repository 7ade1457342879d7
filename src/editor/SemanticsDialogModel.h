// The semantics dialog ("SEMAEDIT_DIALOG"): one check box per semantic with
// its value edits, the attribute bits of a type record as check boxes, and
// the record's number and text fields, all on a work copy. OK rebuilds the
// semantics from the boxes; the caller's record changes only on write-back.
#pragma once

#include "editor/EditDialogModel.h"
#include "editor/EditDialogs.h"

#include <array>
#include <cstdint>

constexpr char kSemanticsDialogTemplate[] = "SEMAEDIT_DIALOG";
// The extra value's edit.
constexpr int kSemanticsExtraEdit = 149;

// How a semantic's value is shown and read back.
enum class ESemanticValue {
    kFlag,       // no value
    kByte,       // one byte, 0 to 255
    kSignedByte, // one byte shown signed
    kWord,       // two bytes, high then low
    kSignedWord, // two bytes, 16-bit two's complement
    kBytePair,   // two edits: high byte and low byte
    kLocked,     // two flags (21 and 25), checked from the first
};

struct TSemanticControl {
    int box;
    int semantic;
    int edit;     // -1 none
    int lowEdit;  // the pair's low byte, -1 none
    ESemanticValue kind;
};

struct TAttributeControl {
    int box;
    int32_t bit;
    bool setOnly; // an unchecked box leaves the bit as it was
};

// The block's fields (offsets in the block).
constexpr int kSemanticsBlockNumber0 = 0;
constexpr int kSemanticsBlockExtra = 4;
constexpr int kSemanticsBlockAttributes = 8;
constexpr int kSemanticsBlockName = 12;
constexpr int kSemanticsBlockNameSize = 16;
constexpr int kSemanticsBlockNumber32 = 32;
constexpr int kSemanticsBlockNumber36 = 36;
// The type record's clothing code: 8 bytes from block offset 40; the bytes
// after it belong to other fields.
constexpr int kSemanticsBlockText = 40;
constexpr int kSemanticsBlockTextSize = 8;
constexpr int kSemanticsBlockNumber84 = 84;

const TSemanticControl* SemanticControls(int* count);
const TAttributeControl* AttributeControls(int* count);

class CSemanticsDialogModel : public CEditDialogModel {
public:
    // Null values or block read as zeros.
    CSemanticsDialogModel(int32_t mask, const uint8_t* values, int32_t extra, const uint8_t* block);

    void Init() override;
    void Command(int id, int code) override;

    // Unless the dialog ended with 0 (Cancel): semantic 8 as it was before,
    // the work record's mask, values and extra value, the extra value at
    // block offset 4 and the block (when given), and true.
    bool WriteBack(int32_t* mask, uint8_t* values, int32_t* extra, uint8_t* block) const;

    int32_t WorkMask() const { return m_mask; }
    const uint8_t* WorkValues() const { return m_values.data(); }
    int32_t WorkExtra() const { return m_extra; }
    const uint8_t* WorkBlock() const { return m_block.data(); }

private:
    void Apply();

    int32_t m_mask = 0;
    std::array<uint8_t, 16> m_values{};
    int32_t m_extra = 0;
    std::array<uint8_t, kSemanticsBlockSize> m_block{};
    bool m_hadStoryId = false;
    int m_storyId = 0;
};
