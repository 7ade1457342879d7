/*
 * Builds an animation list from scratch: the constructor names and creates the data and index
 * files, and each added animation is appended to them. A null m_file is the one sign of a list
 * that failed to open or was closed, and adding then returns -1.
 */
#include "tools/datawriters/AnimationListWriter.h"

#include "core/RecordFile.h"

namespace {

constexpr int kNameSize = 512;

} // namespace

TAnimationFrame MakeAnimationFrame(int32_t image, int32_t width, int32_t height, int32_t offset1, int32_t offset2,
                                   int16_t short1, int16_t short2)
{
    return TAnimationFrame{image, width, height, offset1, offset2, 0, short1, short2, 0};
}

CAnimationListWriter::CAnimationListWriter(const char* dataBase, const char* indexBase, int32_t list)
{
    char dataName[kNameSize];
    char indexName[kNameSize];
    FormatAnimationListNames(dataBase, indexBase, list, dataName, indexName, kNameSize);
    m_file = std::make_unique<TIndexFile>(dataName, indexName, kAnimationIndexRecordSize, kAnimationOffsetPosition,
                                          0);
    if (m_file->Open("wb+") != 0)
        m_file.reset();
}

// Defined here because the header only declares TIndexFile, and unique_ptr needs the full type to
// delete it.
CAnimationListWriter::~CAnimationListWriter()
{
    Close();
}

bool CAnimationListWriter::IsOpen() const
{
    return m_file != nullptr;
}

void CAnimationListWriter::Close()
{
    if (m_file)
        m_file->Close();
    m_file.reset();
}

int32_t CAnimationListWriter::AddAnimation(int32_t imageList, const std::vector<TAnimationFrame>& frames,
                                           int32_t frameNumber)
{
    if (!m_file)
        return -1;
    // Read before the write, since the count before appending is the new entry's index: the first
    // animation gets 0.
    const int32_t index = m_file->Count();
    const TAnimationIndexRecord record{imageList, int32_t(frames.size()), 0, frameNumber};
    return WriteAnimationListEntry(*m_file, -1, record, frames.data(), int32_t(frames.size())) == 0 ? index : -1;
}
