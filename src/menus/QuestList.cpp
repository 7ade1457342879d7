/*
 * Loads the quests and clues of a clue book, tracks which of them are known or solved, and draws
 * the current quest with its known clues. CQuestList::Parse reads the script twice: the first pass
 * numbers the blocks and enters their names in the scanner's symbol table, the second fills the
 * records, so a quest may name a clue that comes later. ReadCompiled fills the same records from a
 * line-based file. CQuestState keeps pairs sorted by id for binary search, and CQuestView joins
 * list and state by record id. The parse works on the scanner's global token state, so its helpers
 * depend on being called in order.
 */
#include "menus/QuestList.h"

#include "core/ByteOrder.h"
#include "core/Error.h"
#include "core/Scanner.h"
#include "core/SymbolTable.h"
#include "graphics/PreparedString.h"
#include "graphics/Sprite.h"
#include "graphics/SpriteBlit.h"
#include "gui/BMGui.h"
#include "gui/BMLookPictures.h"
#include "gui/BMSurface.h"
#include "gui/BmgLayout.h"
#include "platform/win32/GamePath.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// These are compared with ScannerToken, so they have to match the numbers the scanner gives these
// words.
constexpr int32_t kQuestTokClue = 29;
constexpr int32_t kQuestTokQuest = 30;
constexpr int32_t kQuestTokAnimation = 31;
constexpr int32_t kQuestTokImage = 32;
constexpr int32_t kQuestTokList = 33;
constexpr int32_t kQuestTokIndex = 34;
constexpr int32_t kQuestTokName = 37;
constexpr int32_t kQuestTokTitle = 38;
constexpr int32_t kQuestTokDescription = 39;

// A name's symbol: id the block index, value.l the quest's clue count from
// the first pass, or -1 for a clue.
constexpr int32_t kClueMark = -1;

constexpr int kQuestFont = 21;
constexpr int kQuestPageWidth = 640;
constexpr int kQuestGap = 4;
constexpr const char* kClueBookLayout = "cluebook.bmg";

// Longest lines of the compiled form.
constexpr size_t kCompiledTitle = 199;
constexpr size_t kCompiledDescription = 999;

// Closes the scanner (and clears its names) however the parse ends.
struct TQuestScanGuard {
    ~TQuestScanGuard() { ScannerClose(); }
};

const char* BlockWord(bool quest)
{
    return quest ? "Quest" : "Clue";
}

void QuestExpectString()
{
    ScannerNextToken();
    if (ScannerToken != kTokString)
        FatalError("Cluebook:String expected (%d)", ScannerLine);
}

// The minus sign arrives as a token of its own. A real number is cut towards zero before the sign
// is applied, so -2.7 gives -2.
int32_t QuestReadNumber()
{
    ScannerNextToken();
    bool negative = false;
    if (ScannerToken == kTokMinus) {
        negative = true;
        ScannerNextToken();
    }
    if (ScannerToken != kTokNumber)
        FatalError("Cluebook:Expected number (%d)", ScannerLine);
    const int32_t value = ScannerValueKind == kValueReal ? int32_t(ScannerValue.f) : ScannerValue.l;
    return negative ? -value : value;
}

// First pass over one block whose type word was just read.
void ScanBlockNames(bool quest, int32_t index)
{
    TSymbol* named = nullptr;
    int32_t clues = 0;
    for (;;) {
        ScannerNextToken();
        if (ScannerToken == kTokEnd)
            FatalError("Cluebook:Unexpected eof (%d)", ScannerLine);
        if (ScannerToken == kQuestTokName) {
            QuestExpectString();
            if (named)
                FatalError("Cluebook:%s can have only one name (%d)", BlockWord(quest), ScannerLine);
            // Quests and clues share one symbol table, so a quest and a clue cannot have the same
            // name either.
            if (SymFind(ScannerValue.s, ScannerSymbols))
                FatalError("Cluebook:%sname appears twice [%s](%d)", BlockWord(quest), ScannerValue.s, ScannerLine);
            named = SymInsert(ScannerValue.s, &ScannerSymbols);
            named->type = kSymLong;
            named->id = index;
            // The count is not known yet, since clue lines may still follow; it is filled in at
            // the block's end. A clue gets its mark at once.
            named->value.l = quest ? 0 : kClueMark;
        } else if (quest && ScannerToken == kQuestTokClue) {
            ScannerNextToken();
            if (ScannerToken == kTokString)
                ++clues;
            else
                ScannerPushBack();
        } else if (ScannerToken == kTokKeyEnd) {
            ScannerNextToken();
            if (ScannerToken != (quest ? kQuestTokQuest : kQuestTokClue)) {
                if (quest)
                    FatalError("Cluebook:Missing keyword 'quest' (%d)", ScannerLine);
                FatalError("Cluebook:missing keyword 'clue' (%d)", ScannerLine);
            }
            if (!named)
                FatalError("Cluebook:Nameless %s found (%d)", quest ? "quest" : "clue", ScannerLine);
            // FillBlock later checks the clues it reads against this count.
            if (quest)
                named->value.l = clues;
            return;
        }
    }
}

// The block structure both passes share: `begin` and the type word.
// Returns 0 at the end of the file, else kQuestTokClue or kQuestTokQuest.
int32_t NextBlock()
{
    ScannerNextToken();
    if (ScannerToken == kTokEnd)
        return 0;
    if (ScannerToken != kTokKeyBegin)
        FatalError("Cluebook:Excepted begin (%d)", ScannerLine);
    ScannerNextToken();
    if (ScannerToken == kTokEnd)
        FatalError("Cluebook:Unexpected end of file (%d)", ScannerLine);
    if (ScannerToken != kQuestTokClue && ScannerToken != kQuestTokQuest)
        FatalError("Cluebook:Unknown entity (%d)", ScannerLine);
    return ScannerToken;
}

// Accepts both orders: "list 3 index 7", or a word and 7 followed by "list 3". Both give list 3
// and number 7. QuestReadNumber lets a minus through, so each value is tested for being negative
// here.
void ReadQuestVisual(TClueVisual& visual, int32_t kind)
{
    // The kind is set as soon as an illustration starts, so a second image or animation in the
    // same block stops the parse.
    if (visual.kind != kClueVisualNone)
        FatalError("Cluebook:Clue already has illustration (%d)", ScannerLine);
    visual.kind = kind;
    ScannerNextToken();
    if (ScannerToken == kQuestTokList) {
        visual.list = QuestReadNumber();
        if (visual.list < 0)
            FatalError("Cluebook:Illegal list [%d](%d)", visual.list, ScannerLine);
        ScannerNextToken();
        if (ScannerToken != kQuestTokIndex)
            FatalError("Cluebook:Missing keyword 'index' (%d)", ScannerLine);
        visual.number = QuestReadNumber();
        if (visual.number < 0)
            FatalError("Cluebook:Illegal index [%d](%d)", visual.number, ScannerLine);
        return;
    }
    // The word before the index is not checked.
    visual.number = QuestReadNumber();
    if (visual.number < 0)
        FatalError("Cluebook:Illegal index [%d](%d)", visual.number, ScannerLine);
    ScannerNextToken();
    if (ScannerToken != kQuestTokList)
        FatalError("Cluebook:Missing keyword 'list' (%d)", ScannerLine);
    visual.list = QuestReadNumber();
    if (visual.list < 0)
        FatalError("Cluebook:Illegal list [%d](%d)", visual.list, ScannerLine);
}

// Asks for the picture and keeps its handle for drawing and release. The size that comes back is
// not used, and a visual without a kind is left as it is.
void RequestQuestVisual(TClueVisual& visual)
{
    int32_t width = 0;
    int32_t height = 0;
    if (visual.kind == kClueVisualAnimation)
        visual.handle = RequestLookPicture(kLookAnimation, visual.number, visual.list, &width, &height);
    else if (visual.kind == kClueVisualImage)
        visual.handle = RequestLookPicture(kLookImage, visual.number, visual.list, &width, &height);
}

void ReleaseQuestVisual(TClueVisual& visual)
{
    // A handle of -1 means nothing is held. It is set again after the release, so a second call on
    // the same visual does nothing.
    if (visual.handle == -1)
        return;
    ReleaseLookPicture(visual.kind == kClueVisualAnimation ? kLookAnimation : kLookImage, visual.handle,
                       visual.list);
    visual.handle = -1;
}

// The fields both kinds of record share, filled by the second pass.
struct TBlockFill {
    std::string name;
    std::string title;
    std::string description;
    bool hasName = false;
    bool hasTitle = false;
    bool hasDescription = false;
    // Stays -1 until the name is read; Parse then uses it as the record's place in its vector.
    int32_t index = -1;
    int32_t expectedClues = 0;
    std::vector<int32_t> clues;
    TClueVisual visual;
};

// Second pass over one block, from after its type word to its end word. Fields may come in any
// order, except that a quest's name must precede its clues. A repeated title or description
// replaces the earlier one, while a repeated name is an error.
void FillBlock(bool quest, TBlockFill& fill, int32_t count)
{
    for (;;) {
        ScannerNextToken();
        switch (ScannerToken) {
        case kTokEnd:
            // The case has no break, so FatalError must not return here, or control would run on
            // into the name case.
            FatalError("Cluebook:Unexpected eof (%d)", ScannerLine);
        case kQuestTokName: {
            QuestExpectString();
            if (fill.hasName)
                FatalError("Cluebook:%s can have only one name (%d)", BlockWord(quest), ScannerLine);
            const TSymbol* symbol = SymFind(ScannerValue.s, ScannerSymbols);
            // The mark is -1 and a quest's clue count is 0 or more, so a quest without clues is
            // still told apart from a clue.
            const bool isQuest = symbol && symbol->value.l != kClueMark;
            // The index found in the first pass must lie below the block count, because Parse
            // sizes its vectors by that count and indexes them without a further test.
            if (!symbol || isQuest != quest || symbol->id < 0 || symbol->id >= count)
                FatalError("Cluebook:symtab is corrupt (%s) [%s](%d)", quest ? "quest" : "clue", ScannerValue.s,
                           ScannerLine);
            fill.hasName = true;
            fill.name = ScannerValue.s;
            fill.index = symbol->id;
            fill.expectedClues = quest ? symbol->value.l : 0;
            fill.clues.reserve(size_t(fill.expectedClues));
            break;
        }
        case kQuestTokTitle:
            QuestExpectString();
            fill.title = ScannerValue.s;
            fill.hasTitle = true;
            break;
        case kQuestTokDescription:
            QuestExpectString();
            fill.description = ScannerValue.s;
            fill.hasDescription = true;
            break;
        case kQuestTokImage:
            ReadQuestVisual(fill.visual, kClueVisualImage);
            break;
        case kQuestTokAnimation:
            ReadQuestVisual(fill.visual, kClueVisualAnimation);
            break;
        case kTokKeyEnd:
            ScannerNextToken();
            if (ScannerToken != (quest ? kQuestTokQuest : kQuestTokClue))
                FatalError("Cluebook:missing keyword '%s' (%d)", quest ? "quest" : "clue", ScannerLine);
            if (!fill.hasName)
                FatalError("Cluebook:Nameless %s found (%d)", quest ? "quest" : "clue", ScannerLine);
            if (!fill.hasTitle)
                FatalError("Cluebook:%s does not have a title [%s](%d)", BlockWord(quest), fill.name.c_str(),
                           ScannerLine);
            if (!fill.hasDescription)
                FatalError("Cluebook:%s does not have a description [%s](%d)", BlockWord(quest), fill.name.c_str(),
                           ScannerLine);
            // Catches too few clues; too many are refused as they are read.
            if (quest && int32_t(fill.clues.size()) != fill.expectedClues)
                FatalError("Cluebook:Could not parse all clues for unknown reason (%d)", ScannerLine);
            return;
        default:
            // The word "clue" is a field inside a quest only; in a clue block it ends as an
            // unknown keyword.
            if (quest && ScannerToken == kQuestTokClue) {
                if (!fill.hasName)
                    FatalError("Cluebook:Name must be specified before any clue (%d)", ScannerLine);
                QuestExpectString();
                const TSymbol* clue = SymFind(ScannerValue.s, ScannerSymbols);
                if (!clue)
                    FatalError("Cluebook:Unknown clue %s (%d)", ScannerValue.s, ScannerLine);
                if (clue->value.l != kClueMark)
                    FatalError("Cluebook:Trying to use quest %s as a clue (%d)", ScannerValue.s, ScannerLine);
                // More clue lines than the first pass counted cannot come
                // from one file; refuse them rather than outgrow the count.
                if (int32_t(fill.clues.size()) >= fill.expectedClues)
                    FatalError("Cluebook:Could not parse all clues for unknown reason (%d)", ScannerLine);
                // The clue's index is stored, not its name. It is known even when the clue's block
                // comes later in the file, as the first pass has entered every name.
                fill.clues.push_back(clue->id);
                break;
            }
            FatalError("Cluebook:Unknown keyword '%s' (%d)", ScannerText, ScannerLine);
        }
    }
}

// A line of the compiled form without its line end; false at the end.
bool ReadCompiledLine(FILE* file, std::string& line, size_t longest)
{
    line.clear();
    int c;
    bool any = false;
    while ((c = std::fgetc(file)) != EOF) {
        any = true;
        if (c == '\n')
            break;
        // Characters past the limit are dropped but still read up to the line end, so a title of
        // 250 characters keeps 199 and the next read starts on the next line.
        if (c != '\r' && line.size() < longest)
            line.push_back(char(c));
    }
    // An empty line counts as a line and gives true with empty text, as does a last line without a
    // line end. The result is false only when nothing was left to read.
    return any;
}

bool ReadCompiledNumber(FILE* file, int32_t& value)
{
    std::string line;
    if (!ReadCompiledLine(file, line, 64))
        return false;
    char* end = nullptr;
    const long read = std::strtol(line.c_str(), &end, 10);
    // Fails when the line holds no number at all. Text after the digits is ignored, so "12 abc"
    // reads as 12.
    if (end == line.c_str() || read < INT32_MIN || read > INT32_MAX)
        return false;
    value = int32_t(read);
    return true;
}

// A count of entries, each of which takes at least one line of the rest
// of the file.
bool ReadCompiledCount(FILE* file, int32_t& count, long fileSize)
{
    if (!ReadCompiledNumber(file, count))
        return false;
    const long here = std::ftell(file);
    // A line takes at least one byte, so the bytes left bound the count: at position 480 of 500 a
    // count above 20 is refused before the loop over the entries starts.
    return count >= 0 && here >= 0 && count <= fileSize - here;
}

bool ReadCompiledVisual(FILE* file, TClueVisual& visual)
{
    int32_t kind = 0;
    if (!ReadCompiledNumber(file, kind) || kind < kClueVisualNone || kind > kClueVisualImage)
        return false;
    visual.kind = kind;
    // A visual of no kind takes a single line, the others take three: kind, handle and list.
    if (kind == kClueVisualNone)
        return true;
    if (!ReadCompiledNumber(file, visual.handle) || !ReadCompiledNumber(file, visual.list))
        return false;
    visual.number = visual.handle;
    return true;
}

} // namespace

// ---- CQuestList

CQuestList::~CQuestList()
{
    Clear();
}

void CQuestList::Clear()
{
    // Only Parse requests pictures. Handles from ReadCompiled are plain numbers from the file and
    // must not be released.
    if (m_requested) {
        for (TQuestRecord& quest : m_quests)
            ReleaseQuestVisual(quest.visual);
        for (TClueRecord& clue : m_clues)
            ReleaseQuestVisual(clue.visual);
    }
    m_requested = false;
    m_quests.clear();
    m_clues.clear();
}

const TQuestRecord* CQuestList::Quest(int32_t index) const
{
    return index >= 0 && index < QuestCount() ? &m_quests[size_t(index)] : nullptr;
}

const TClueRecord* CQuestList::Clue(int32_t index) const
{
    return index >= 0 && index < ClueCount() ? &m_clues[size_t(index)] : nullptr;
}

// Replaces the contents with those of a script. The new records are built in local vectors and
// moved in at the end, so until then the list is empty. A script without quests or clues gives
// warnings and an empty list, not an error.
void CQuestList::Parse(const char* file)
{
    Clear();
    // Drops names left from an earlier scan, which the first pass would otherwise report as
    // appearing twice.
    ScannerClose();
    TQuestScanGuard guard;
    if (!ScannerOpen(file))
        FatalError("%s : file not found", file);
    int32_t quests = 0;
    int32_t clues = 0;
    while (int32_t type = NextBlock()) {
        const bool quest = type == kQuestTokQuest;
        ScanBlockNames(quest, quest ? quests : clues);
        // Quests and clues are numbered separately in file order: the blocks quest, clue, quest,
        // clue get the indices 0, 0, 1, 1.
        ++(quest ? quests : clues);
    }
    if (quests == 0)
        Warning("Warning:No quests were found");
    if (clues == 0)
        Warning("Warning:No clues were found");
    // Reopening keeps the names.
    if (!ScannerOpen(file))
        FatalError("%s : file not found", file);
    std::vector<TQuestRecord> questRecords(static_cast<size_t>(quests));
    std::vector<TClueRecord> clueRecords(static_cast<size_t>(clues));
    while (int32_t type = NextBlock()) {
        const bool quest = type == kQuestTokQuest;
        TBlockFill fill;
        FillBlock(quest, fill, quest ? quests : clues);
        RequestQuestVisual(fill.visual);
        if (quest) {
            // The record goes to the index its name got in the first pass, which also becomes its
            // id, so id and place in the list agree after a parse.
            TQuestRecord& record = questRecords[size_t(fill.index)];
            ReleaseQuestVisual(record.visual);
            record = {fill.index, std::move(fill.title), std::move(fill.description), std::move(fill.clues),
                      fill.visual};
        } else {
            TClueRecord& record = clueRecords[size_t(fill.index)];
            ReleaseQuestVisual(record.visual);
            record = {fill.index, std::move(fill.title), std::move(fill.description), fill.visual};
        }
    }
    m_quests = std::move(questRecords);
    m_clues = std::move(clueRecords);
    // From here on Clear has to give the pictures back.
    m_requested = true;
}

// The file holds a count and the quests, then a count and the clues. A quest is its id, title,
// description, clue count, clue ids and visual, and a clue is the same without the clue part. The
// first failed read ends all loops; the list then stays empty, as Clear ran first and the locals
// are dropped.
bool CQuestList::ReadCompiled(const char* file)
{
    Clear();
    FILE* stream = GameFopen(file, "rt");
    if (!stream)
        return false;
    // The size is needed before reading starts, since ReadCompiledCount measures each count
    // against it. A stream that cannot be measured is refused.
    long size = -1;
    if (std::fseek(stream, 0, SEEK_END) == 0)
        size = std::ftell(stream);
    std::fseek(stream, 0, SEEK_SET);
    bool good = size >= 0;
    int32_t count = 0;
    std::vector<TQuestRecord> quests;
    std::vector<TClueRecord> clues;
    if (good && (good = ReadCompiledCount(stream, count, size)))
        for (int32_t n = 0; n < count && good; ++n) {
            TQuestRecord quest;
            int32_t clueCount = 0;
            good = ReadCompiledNumber(stream, quest.id) && ReadCompiledLine(stream, quest.title, kCompiledTitle) &&
                   ReadCompiledLine(stream, quest.description, kCompiledDescription) &&
                   ReadCompiledCount(stream, clueCount, size);
            for (int32_t c = 0; c < clueCount && good; ++c) {
                int32_t clue = 0;
                good = ReadCompiledNumber(stream, clue);
                quest.clues.push_back(clue);
            }
            good = good && ReadCompiledVisual(stream, quest.visual);
            quests.push_back(std::move(quest));
        }
    if (good && (good = ReadCompiledCount(stream, count, size)))
        for (int32_t n = 0; n < count && good; ++n) {
            TClueRecord clue;
            good = ReadCompiledNumber(stream, clue.id) && ReadCompiledLine(stream, clue.title, kCompiledTitle) &&
                   ReadCompiledLine(stream, clue.description, kCompiledDescription) &&
                   ReadCompiledVisual(stream, clue.visual);
            clues.push_back(std::move(clue));
        }
    std::fclose(stream);
    if (!good)
        return false;
    // The handles are the file's; nothing was asked of the managers.
    m_quests = std::move(quests);
    m_clues = std::move(clues);
    return true;
}

// ---- CQuestState

int32_t CQuestState::StateIn(const std::vector<TQuestStatePair>& set, int32_t id)
{
    if (id < 0)
        return kQuestUnknown;
    // The binary search relies on the pairs being sorted by id; Mark and Load both sort to keep it
    // so.
    const auto at = std::lower_bound(set.begin(), set.end(), id,
                                     [](const TQuestStatePair& pair, int32_t key) { return pair.id < key; });
    if (at == set.end() || at->id != id)
        return kQuestUnknown;
    return at->solved ? kQuestSolved : kQuestKnown;
}

// Makes an id known, or solved when asked. A solved id never falls back: marking it again with
// solved false changes nothing. Negative ids are ignored, as in StateIn.
void CQuestState::Mark(std::vector<TQuestStatePair>& set, int32_t id, bool solved)
{
    if (id < 0)
        return;
    const auto at = std::lower_bound(set.begin(), set.end(), id,
                                     [](const TQuestStatePair& pair, int32_t key) { return pair.id < key; });
    if (at != set.end() && at->id == id) {
        if (solved)
            at->solved = 1;
        return;
    }
    const size_t first = set.size();
    // Grows by four pairs and fills the first; the other three hold the type's default values.
    // They take part in the sort, count in the size and are saved with the rest.
    set.resize(first + 4);
    set[first] = {id, solved ? 1 : 0};
    std::stable_sort(set.begin(), set.end(),
                     [](const TQuestStatePair& a, const TQuestStatePair& b) { return a.id < b.id; });
}

// Writes the quests, then the clues, each as a count followed by id and solved flag per pair. Load
// has to read them in the same order.
bool CQuestState::Save(FILE* file) const
{
    for (const auto* set : {&m_quests, &m_clues}) {
        if (!WriteLE32(file, int32_t(set->size())))
            return false;
        for (const TQuestStatePair& pair : *set)
            if (!WriteLE32(file, pair.id) || !WriteLE32(file, pair.solved))
                return false;
    }
    return true;
}

// The sets are replaced only when both were read whole, so a failed load leaves the old state in
// place, though the file position has moved.
bool CQuestState::Load(FILE* file)
{
    const long here = std::ftell(file);
    long remaining = -1;
    if (here >= 0 && std::fseek(file, 0, SEEK_END) == 0) {
        remaining = std::ftell(file) - here;
        std::fseek(file, here, SEEK_SET);
    }
    std::vector<TQuestStatePair> sets[2];
    for (auto& set : sets) {
        int32_t count = 0;
        // A count takes 4 bytes and a pair 8, so with 20 bytes left at most (20 - 4) / 8 = 2 pairs
        // fit. This is tested before the resize, so a bad count cannot ask for a huge vector. If
        // the length could not be found, remaining is negative and the test is skipped.
        if (!ReadLE32(file, count) || count < 0 || (remaining >= 0 && count > (remaining - 4) / 8))
            return false;
        remaining -= 4 + int64_t(count) * 8;
        set.resize(size_t(count));
        for (TQuestStatePair& pair : set)
            if (!ReadLE32(file, pair.id) || !ReadLE32(file, pair.solved))
                return false;
        // The file's order is not relied on; the lookups need the pairs sorted by id.
        std::stable_sort(set.begin(), set.end(),
                         [](const TQuestStatePair& a, const TQuestStatePair& b) { return a.id < b.id; });
    }
    m_quests = std::move(sets[0]);
    m_clues = std::move(sets[1]);
    return true;
}

// ---- CQuestView

namespace {

void OnQuestViewButton(void* data, int32_t, intptr_t value)
{
    auto* view = static_cast<CQuestView*>(data);
    if (value == 0)
        view->Previous();
    else
        view->Next();
}

} // namespace

CQuestView::CQuestView(const CQuestList* list, const CQuestState* state) : m_list(list), m_state(state)
{
    if (g_BMGui) {
        // The last argument comes back as the callback's value: 0 steps to the previous quest, 1
        // to the next.
        g_BMGui->RegisterCallback(0, OnQuestViewButton, this, 0);
        g_BMGui->RegisterCallback(1, OnQuestViewButton, this, 1);
        m_form = LoadBmgObject(kClueBookLayout, "QuestNextPrev", 0);
    }
    m_width = kQuestPageWidth;
}

CQuestView::~CQuestView()
{
    // The view owns the form it loaded. The list and the state are only borrowed, so they have to
    // outlive the view.
    delete m_form;
}

bool CQuestView::Known(int32_t quest) const
{
    const TQuestRecord* record = m_list ? m_list->Quest(quest) : nullptr;
    // The argument is a place in the list, while the state is asked by the record's own id.
    return record && m_state && m_state->QuestState(record->id) != kQuestUnknown;
}

// Keeps the chosen quest while it is known, else moves to the first known one and remembers it.
// Gives -1 when none is known, so a quest learned later is picked up by the next call.
int32_t CQuestView::Current()
{
    if (!Known(m_current)) {
        m_current = -1;
        const int32_t count = m_list ? m_list->QuestCount() : 0;
        for (int32_t quest = 0; quest < count && m_current < 0; ++quest)
            if (Known(quest))
                m_current = quest;
    }
    return m_current;
}

// Steps to the next known quest and wraps at the end. With five quests of which 1 and 4 are known,
// it goes from 4 past 0 to 1. If no other quest is known, the loop comes back to its start and the
// choice stays.
void CQuestView::Next()
{
    const int32_t count = m_list ? m_list->QuestCount() : 0;
    const int32_t start = Current();
    if (start < 0 || count == 0)
        return;
    int32_t quest = start;
    do
        quest = (quest + 1) % count;
    while (quest != start && !Known(quest));
    m_current = quest;
}

void CQuestView::Previous()
{
    const int32_t count = m_list ? m_list->QuestCount() : 0;
    const int32_t start = Current();
    if (start < 0 || count == 0)
        return;
    int32_t quest = start;
    do
        quest = (quest + count - 1) % count;
    while (quest != start && !Known(quest));
    m_current = quest;
}

int CQuestView::MouseDown(int button, int x, int y)
{
    return m_form ? m_form->MouseDown(button, x, y) : -1;
}

int CQuestView::MouseUp(int button, int x, int y)
{
    return m_form ? m_form->MouseUp(button, x, y) : -1;
}

int CQuestView::MouseMove(int x, int y)
{
    return m_form ? m_form->MouseMove(x, y) : -1;
}

int CQuestView::Refresh()
{
    // The frame counter moves once per Refresh, not per draw, so the speed of animations follows
    // the calls of Refresh.
    ++m_frame;
    return m_form ? m_form->Refresh() + 1 : 1;
}

// Draws centred text and returns the y for whatever comes below it. With no font or no text y
// comes back unchanged, so an empty description leaves no gap.
int CQuestView::DrawText(CBMSurface* surface, const std::string& text, int x, int y)
{
    CFont* font = g_BMGui ? g_BMGui->GetFont(kQuestFont) : nullptr;
    if (!font || text.empty())
        return y;
    CPreparedString prepared;
    prepared.PrepareBitmapText(text.c_str(), kQuestPageWidth, font);
    const int width = surface->right - surface->left;
    const int height = surface->bottom - surface->top;
    // Coordinates are made relative to the surface's clipped area. The pitch is in bytes and a
    // pixel takes two, so a pitch of 1300 and a width of 640 leave 10 pixels to skip per row. The
    // x given is the middle of the page, as the text is centred on it.
    prepared.DrawToSurface(surface->ClipOrigin(), width, height, surface->pitch / 2 - width,
                           x + kQuestPageWidth / 2 - surface->left, y - surface->top, kAlignCentre);
    return y + prepared.Height() + kQuestGap;
}

int CQuestView::DrawVisual(CBMSurface* surface, const TClueVisual& visual, int x, int y)
{
    if (visual.kind == kClueVisualNone || visual.handle == -1)
        return y;
    const int32_t kind = visual.kind == kClueVisualAnimation ? kLookAnimation : kLookImage;
    const int32_t frames = LookFrameCount(kind, visual.handle, visual.list);
    // Animations loop: with 8 frames and a counter of 19 frame 3 is shown. The test for frames
    // above 0 prevents a division by zero, and images stay at frame 0.
    const int32_t frame = kind == kLookAnimation && frames > 0 ? m_frame % frames : 0;
    int32_t dx = 0, dy = 0;
    const TSprite* sprite = LookPictureSprite(kind, visual.handle, frame, visual.list, &dx, &dy);
    if (!sprite)
        return y;
    const int width = surface->right - surface->left;
    const int height = surface->bottom - surface->top;
    // Centres the sprite on the page: one 200 wide starts 220 pixels from x.
    BlitSprite16(surface->ClipOrigin(), sprite, width, height,
                 x + (kQuestPageWidth - sprite->width) / 2 - surface->left, y - surface->top,
                 surface->pitch / 2 - width);
    return y + sprite->height + kQuestGap;
}

void CQuestView::DrawToSurface(CBMSurface* surface, int x, int y, int state)
{
    // An empty or reversed area is refused here, so the helpers can work with a positive width and
    // height.
    if (!surface || !surface->pixels || surface->right <= surface->left || surface->bottom <= surface->top)
        return;
    // May change the current quest when the old one is not known. With none known it is -1, for
    // which Quest returns null, and the notice is drawn instead.
    const int32_t current = Current();
    const TQuestRecord* quest = m_list ? m_list->Quest(current) : nullptr;
    if (!quest) {
        DrawText(surface, "No quest is known", x, y);
    } else {
        int top = DrawText(surface, quest->title, x, y);
        top = DrawVisual(surface, quest->visual, x, top);
        for (int32_t id : quest->clues) {
            const TClueRecord* clue = m_list->Clue(id);
            // An index outside the list ends the clues, while one that is valid but not yet known
            // is skipped and the later ones still show.
            if (!clue)
                break;
            if (!m_state || m_state->ClueState(clue->id) == kQuestUnknown)
                continue;
            top = DrawText(surface, clue->title, x, top);
            top = DrawVisual(surface, clue->visual, x, top);
            top = DrawText(surface, clue->description, x, top);
        }
    }
    // The form is drawn last, so its buttons lie over the text and pictures.
    if (m_form)
        m_form->DrawToSurface(surface, x, y, state);
}
