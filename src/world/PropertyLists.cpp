/*
 * Parses text files of named integer lists into a table and answers lookups by name. Lines reach
 * ParseLine through ReadFile; a list line opens a list and entry lines add to the one opened last,
 * so the order of lines matters. An include line reads another file in place, into the same table.
 * Lookups call Load first, so the default file is read on first use, and tried again at the next
 * lookup if that read failed.
 */
#include "world/PropertyLists.h"
#include "core/Error.h"
#include "core/GlobalVars.h"
#include "core/ParseSentence.h"
#include "core/TextLines.h"
#include "platform/win32/GamePath.h"

#include <strings.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

CPropertyLists g_PropertyLists;

namespace {

constexpr int kPropertyLineSize = 1024;
constexpr int kPropertyIncludeDepth = 15;
// Files one load reads in all: a file that includes itself more than once
// would otherwise be read a power of its includes times.
constexpr int kPropertyIncludeLimit = 256;
// Callers index without checking: a missing list reads as zeros.
int32_t g_missingList[32] = {};

// Values beyond 32 bits are held at the nearest limit instead of wrapping: 3000000000 gives
// 2147483647. Text that does not start with a number gives 0.
int32_t ToInt(const char* token)
{
    long value = std::strtol(token, nullptr, 10);
    return int32_t(std::clamp<long>(value, INT32_MIN, INT32_MAX));
}

int32_t* GlobalPropertyList(const char* name, int32_t* count)
{
    return g_PropertyLists.GetPropertyList(name, count);
}

} // namespace

int32_t CPropertyList::Add(int32_t value)
{
    values.push_back(value);
    return int32_t(values.size());
}

CPropertyLists::CPropertyLists(const char* fileName)
{
    Load(fileName);
}

void CPropertyLists::Reset()
{
    m_lists.clear();
    m_current = nullptr;
    m_loaded = false;
}

void CPropertyLists::Load(const char* fileName)
{
    if (m_loaded)
        return;
    m_lists.clear();
    m_current = nullptr;
    // Set only on success, so a failed read leaves the next call free to try again.
    if (ReadFile(fileName))
        m_loaded = true;
}

void CPropertyLists::AppendFile(const char* fileName)
{
    if (!ReadFile(fileName))
        FatalError("Can't open %s", fileName ? fileName : "");
}

bool CPropertyLists::ReadFile(const char* fileName)
{
    // Includes run with a depth above zero, so the count restarts just for an outermost file and
    // covers its whole include tree.
    if (m_includeDepth == 0)
        m_includeCount = 0;
    return ReadTextLines(fileName, kPropertyLineSize, [this](char* line) {
        ParseLine(line);
        return true;
    });
}

int CPropertyLists::ParseLine(const char* line)
{
    auto words = std::make_unique<TParseSentence>(line, nullptr, false);
    if (words->Match("list $")) {
        // Lists are held by pointer, so m_current stays valid while m_lists grows. A repeated name
        // adds a second list, which Lookup does not reach because it stops at the first.
        m_lists.push_back(std::make_unique<CPropertyList>(words->tokens[1]));
        m_current = m_lists.back().get();
    } else if (words->Match("entry #")) {
        // An entry before any list has nowhere to go.
        if (m_current)
            m_current->Add(ToInt(words->tokens[1]));
    } else if (words->Match("skilllist $ list #,#,#,#,#")) {
        m_lists.push_back(std::make_unique<CPropertyList>(words->tokens[1]));
        m_current = m_lists.back().get();
        // Token 0 is the keyword, 1 the name and 2 the word "list", so the five numbers are tokens
        // 3 to 7.
        for (int i = 3; i < 8; ++i)
            m_current->Add(ToInt(words->tokens[i]));
    } else if (words->Match("include $")) {
        // Bounded, so that a file including itself cannot recurse for ever.
        if (m_includeDepth >= kPropertyIncludeDepth) {
            Warning("Too many nested include files: %s not read", words->tokens[1]);
            return 1;
        }
        if (++m_includeCount > kPropertyIncludeLimit) {
            // Said once; the includes after it are dropped as well.
            if (m_includeCount == kPropertyIncludeLimit + 1)
                Warning("Too many include files: %s not read", words->tokens[1]);
            return 1;
        }
        ++m_includeDepth;
        // Entries after the include line go to the last list the included file opened, if it
        // opened one.
        AppendFile(words->tokens[1]);
        --m_includeDepth;
    }
    return 1;
}

CPropertyList* CPropertyLists::Lookup(const char* name) const
{
    if (!name)
        return nullptr;
    for (const auto& list : m_lists)
        if (strcasecmp(list->name.c_str(), name) == 0)
            return list.get();
    return nullptr;
}

CPropertyList* CPropertyLists::FindList(const char* name)
{
    Load(kPropertyListsFile);
    return Lookup(name);
}

int32_t* CPropertyLists::GetPropertyList(const char* name, int32_t* count)
{
    Load(kPropertyListsFile);
    CPropertyList* list = Lookup(name);
    if (!list) {
        Warning("Cannot find property list %s", name ? name : "");
        return g_missingList;
    }
    // A list without entries gives a count of 0, and its pointer must not be read.
    if (count)
        *count = int32_t(list->values.size());
    return list->values.data();
}

int32_t CPropertyLists::ValueAt(const char* name, int32_t index)
{
    Load(kPropertyListsFile);
    const CPropertyList* list = Lookup(name);
    if (!list) {
        Warning("Cannot find property list %s", name ? name : "");
        return 0;
    }
    return index >= 0 && size_t(index) < list->values.size() ? list->values[size_t(index)] : 0;
}

void InstallPropertyListSource()
{
    SetPropertyListFinder(GlobalPropertyList);
}
