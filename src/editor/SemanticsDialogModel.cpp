/*
 * Edits semantics, attribute bits and plain fields on private copies of the caller's data. The
 * constructor copies the data and declares the controls that the tables describe, Init fills those
 * controls, and a click on OK reads them back into the copies before the dialog ends. The same
 * tables drive all three steps, so a row must fit its control in each of them. WriteBack is a
 * separate last step for the caller, once the dialog has ended.
 */
#include "editor/SemanticsDialogModel.h"

#include "core/ByteOrder.h"
#include "world/ObjectSemantics.h"

#include <cstring>
#include <iterator>

namespace {

using enum ESemanticValue;

// Semantic 8 has no row, because it passes around the dialog in m_storyId. Semantic 25 has none
// either, since the kLocked row of 21 sets both.
constexpr TSemanticControl kSemanticRows[] = {
    {101, 0, 113, 114, kBytePair}, {169, 1, 170, -1, kByte},       {103, 2, 116, -1, kSignedByte},
    {104, 3, 117, -1, kWord},      {105, 4, 118, -1, kWord},       {106, 5, 119, -1, kWord},
    {107, 6, 120, -1, kWord},      {108, 7, -1, -1, kFlag},        {109, 9, -1, -1, kFlag},
    {110, 10, 121, -1, kWord},     {111, 11, 122, -1, kByte},      {125, 12, 138, -1, kWord},
    {126, 13, -1, -1, kFlag},      {156, 14, 157, -1, kSignedWord}, {128, 15, -1, -1, kFlag},
    {129, 16, 139, -1, kWord},     {130, 17, 140, -1, kByte},      {131, 18, -1, -1, kFlag},
    {132, 19, 141, -1, kWord},     {134, 21, -1, -1, kLocked},     {167, 22, -1, -1, kFlag},
    {136, 23, 144, -1, kWord},     {137, 24, -1, -1, kFlag},       {151, 26, 152, -1, kWord},
    {177, 29, -1, -1, kFlag},      {153, 30, 154, -1, kWord},      {159, 31, 160, -1, kSignedWord},
};

constexpr TAttributeControl kAttributeRows[] = {
    {158, 0x0004, false}, {163, 0x0010, false}, {165, 0x0020, false},  {164, 0x0040, false},
    {166, 0x0080, false}, {1000, 0x0100, false}, {1001, 0x0200, false}, {173, 0x0400, false},
    {174, 0x0800, false}, {175, 0x2000, false}, {176, 0x4000, false},  {150, 0x8000, true},
    {179, 0x10000, false}, {127, 0x20000, true},
};

// The block's int32 fields and their edits.
struct TSemanticsNumberField {
    int edit;
    int offset;
};
constexpr TSemanticsNumberField kSemanticsNumbers[] = {
    {172, kSemanticsBlockNumber0},
    {161, kSemanticsBlockNumber32},
    {168, kSemanticsBlockNumber36},
    {178, kSemanticsBlockNumber84},
};
constexpr int kSemanticsNameEdit = 155;
constexpr int kSemanticsTextEdit = 171;
// Semantics that have no control but are kept through OK.
constexpr int kSemanticsKept[] = {kSemItemStatistic, kSemStolen, kSemPlayerBlock};

// A zero-terminated text of at most size - 1 bytes from a field.
std::string SemanticsFieldText(const uint8_t* field, int size)
{
    // A field filled to its end has no zero byte; its last byte is then dropped, so an 8-byte
    // field gives at most 7 characters.
    const void* end = std::memchr(field, 0, size_t(size));
    const size_t length = end ? size_t(static_cast<const uint8_t*>(end) - field) : size_t(size - 1);
    return std::string(reinterpret_cast<const char*>(field), length);
}

void PutSemanticsFieldText(uint8_t* field, int size, const std::string& text)
{
    // Clearing first removes the rest of a longer old text, and copying at most size - 1 bytes
    // keeps the last byte zero as the terminator.
    std::memset(field, 0, size_t(size));
    std::memcpy(field, text.data(), std::min(text.size(), size_t(size - 1)));
}

} // namespace

const TSemanticControl* SemanticControls(int* count)
{
    *count = int(std::size(kSemanticRows));
    return kSemanticRows;
}

const TAttributeControl* AttributeControls(int* count)
{
    *count = int(std::size(kAttributeRows));
    return kAttributeRows;
}

CSemanticsDialogModel::CSemanticsDialogModel(int32_t mask, const uint8_t* values, int32_t extra,
                                             const uint8_t* block)
    : CEditDialogModel(kSemanticsDialogTemplate), m_mask(mask), m_extra(extra)
{
    // Reads 16 bytes from values and kSemanticsBlockSize bytes from block, so the caller's buffers
    // must be at least that long.
    if (values)
        std::memcpy(m_values.data(), values, m_values.size());
    if (block)
        std::memcpy(m_block.data(), block, m_block.size());
    // Taken now because Apply rebuilds the mask from nothing and no box stands for this semantic;
    // WriteBack puts it back from here.
    m_hadStoryId = HasSemantic(m_mask, kSemStoryId);
    m_storyId = GetSemantic(m_values.data(), m_mask, kSemStoryId);
    for (const TSemanticControl& row : kSemanticRows) {
        Declare(row.box, EEditDialogControl::kCheckBox);
        if (row.edit >= 0)
            Declare(row.edit, EEditDialogControl::kEdit);
        if (row.lowEdit >= 0)
            Declare(row.lowEdit, EEditDialogControl::kEdit);
    }
    for (const TAttributeControl& row : kAttributeRows)
        Declare(row.box, EEditDialogControl::kCheckBox);
    for (const TSemanticsNumberField& field : kSemanticsNumbers)
        Declare(field.edit, EEditDialogControl::kEdit);
    Declare(kSemanticsNameEdit, EEditDialogControl::kEdit);
    Declare(kSemanticsTextEdit, EEditDialogControl::kEdit);
    Declare(kSemanticsExtraEdit, EEditDialogControl::kEdit);
    Declare(kEditDialogOk, EEditDialogControl::kButton);
    Declare(kEditDialogCancel, EEditDialogControl::kButton);
}

void CSemanticsDialogModel::Init()
{
    for (const TSemanticControl& row : kSemanticRows) {
        const bool present = HasSemantic(m_mask, row.semantic);
        SetChecked(row.box, present);
        if (!present || row.edit < 0)
            continue;
        const int value = GetSemantic(m_values.data(), m_mask, row.semantic);
        switch (row.kind) {
        // Shows the upper half of the range as negative: byte 255 appears as -1, and so does word
        // 65535 in the next case.
        case kSignedByte: SetNumber(row.edit, int8_t(uint8_t(value))); break;
        case kSignedWord: SetNumber(row.edit, int16_t(uint16_t(value))); break;
        case kBytePair:
            // A value of 258 shows as 1 in the first edit and 2 in the second; Apply hands the two
            // over as high and low byte again.
            SetNumber(row.edit, value / 256);
            SetNumber(row.lowEdit, value % 256);
            break;
        default: SetNumber(row.edit, value); break;
        }
    }
    const int32_t attributes = GetLE32(&m_block[kSemanticsBlockAttributes]);
    for (const TAttributeControl& row : kAttributeRows)
        SetChecked(row.box, (attributes & row.bit) != 0);
    for (const TSemanticsNumberField& field : kSemanticsNumbers)
        SetNumber(field.edit, GetLE32(&m_block[size_t(field.offset)]));
    SetText(kSemanticsNameEdit, SemanticsFieldText(&m_block[kSemanticsBlockName], kSemanticsBlockNameSize));
    SetText(kSemanticsTextEdit, SemanticsFieldText(&m_block[kSemanticsBlockText], kSemanticsBlockTextSize));
    SetNumber(kSemanticsExtraEdit, m_extra);
}

void CSemanticsDialogModel::Command(int id, int code)
{
    if (code != kEditDialogClicked)
        return;
    if (id == kEditDialogOk) {
        Apply();
        End(1);
    } else if (id == kEditDialogCancel) {
        End(0);
    }
}

// Starts from an empty mask and sets just what the boxes say, so clearing a box removes its
// semantic. The old mask and values are read once more for the kept semantics before the new ones
// stand alone.
void CSemanticsDialogModel::Apply()
{
    const std::array<uint8_t, 16> oldValues = m_values;
    const int32_t oldMask = m_mask;
    int32_t mask = 0;
    std::array<uint8_t, 16> values{};
    for (const TSemanticControl& row : kSemanticRows) {
        if (!IsChecked(row.box))
            continue;
        const int value = row.edit >= 0 ? Number(row.edit) : 0;
        switch (row.kind) {
        case kFlag: SetSemanticBytes(values.data(), mask, row.semantic, 0, 0); break;
        case kLocked:
            // One box stands for two flags, so both are set together and both go when it is
            // unchecked.
            SetSemanticBytes(values.data(), mask, kSemLocked, 0, 0);
            SetSemanticBytes(values.data(), mask, kSemClosed, 0, 0);
            break;
        case kByte:
        case kSignedByte: SetSemanticBytes(values.data(), mask, row.semantic, value, 0); break;
        case kWord: SetSemanticBytes(values.data(), mask, row.semantic, value / 256, value); break;
        case kSignedWord: {
            // Cutting to 16 bits first keeps the two's complement: -2 becomes 0xFFFE and is stored
            // as 0xFF and 0xFE, whereas -2 / 256 would give a high byte of 0.
            const int word = value & 0xFFFF;
            SetSemanticBytes(values.data(), mask, row.semantic, word >> 8, word & 0xFF);
            break;
        }
        case kBytePair: SetSemanticBytes(values.data(), mask, row.semantic, value, Number(row.lowEdit)); break;
        }
    }
    for (const int semantic : kSemanticsKept) {
        // Without this pass the rebuilt mask would lose these semantics; one that was absent
        // before stays absent.
        if (!HasSemantic(oldMask, semantic))
            continue;
        const int value = GetSemantic(oldValues.data(), oldMask, semantic);
        SetSemanticBytes(values.data(), mask, semantic, value / 256, value);
    }
    m_mask = mask;
    m_values = values;

    // Starting from the old bits keeps those that have no box. With 0x8000 set and its box
    // cleared, setOnly leaves the bit set; 0x0004 in the same case is removed.
    int32_t attributes = GetLE32(&m_block[kSemanticsBlockAttributes]);
    for (const TAttributeControl& row : kAttributeRows) {
        if (IsChecked(row.box))
            attributes |= row.bit;
        else if (!row.setOnly)
            attributes &= ~row.bit;
    }
    PutLE32(&m_block[kSemanticsBlockAttributes], attributes);
    // The extra value at block offset 4 is not among these fields; it goes to m_extra and enters
    // the block in WriteBack.
    for (const TSemanticsNumberField& field : kSemanticsNumbers)
        PutLE32(&m_block[size_t(field.offset)], Number(field.edit));
    PutSemanticsFieldText(&m_block[kSemanticsBlockName], kSemanticsBlockNameSize, Text(kSemanticsNameEdit));
    PutSemanticsFieldText(&m_block[kSemanticsBlockText], kSemanticsBlockTextSize, Text(kSemanticsTextEdit));
    m_extra = Number(kSemanticsExtraEdit);
}

// Gives false and writes nothing while the dialog is open or after a result of 0. Each output may
// be null and is then left out; values needs room for 16 bytes, block for kSemanticsBlockSize.
bool CSemanticsDialogModel::WriteBack(int32_t* mask, uint8_t* values, int32_t* extra, uint8_t* block) const
{
    if (!Ended() || Result() == 0)
        return false;
    int32_t outMask = m_mask;
    std::array<uint8_t, 16> outValues = m_values;
    // Done on copies, so the model stays as Apply left it and a second call gives the same output.
    if (m_hadStoryId)
        SetSemanticBytes(outValues.data(), outMask, kSemStoryId, m_storyId / 256, m_storyId);
    if (mask)
        *mask = outMask;
    if (values)
        std::memcpy(values, outValues.data(), outValues.size());
    if (extra)
        *extra = m_extra;
    if (block) {
        std::array<uint8_t, kSemanticsBlockSize> outBlock = m_block;
        PutLE32(&outBlock[kSemanticsBlockExtra], m_extra);
        std::memcpy(block, outBlock.data(), outBlock.size());
    }
    return true;
}
