/*
 * Builds the editor's message and question plates, merges an object's own numbers into foreign
 * semantics, tests files for writing and stores the two window flags. Messages go through one
 * global gatherer pointer: while it is set, ShowEditorMessage appends to that gatherer and opens
 * no plate. Questions return at once and answer through their callbacks, so the data given to them
 * must outlive the plate.
 */
#include "editor/EditorServices.h"

#include "plates/EditorWindow.h"
#include "plates/MessagePlate.h"
#include "plates/PlateManager.h"
#include "platform/win32/GamePath.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

CStateBar* g_StateBar = nullptr;
CCommandBar* g_CommandBar = nullptr;
TEditorPersist g_EditorPersist;

namespace {

TEditorMessageGather* g_messageGather = nullptr;

// The plate of a message or a question on the editor's layer.
void AddEditorMessagePlate(const char* text, TBMCallback okCallback, void* okData, bool withCancel,
                           TBMCallback cancelCallback, void* cancelData)
{
    auto* plate = new CMessagePlate(kEditorMessageWidth, text, GetEditorFont());
    plate->SetButton(kEditorButtonOk, okCallback, okData);
    if (withCancel)
        plate->SetButton(kEditorButtonCancel, cancelCallback, cancelData);
    plate->Layout();
    // The plate manager takes over the plate; without a manager nobody else would own it, so it is
    // deleted here.
    if (g_PlateManager)
        g_PlateManager->AddPlate(kEditorPlateLayer, plate, kEditorMessageX, kEditorMessageY, 0);
    else
        delete plate;
}

} // namespace

void ShowEditorMessage(const char* format, ...)
{
    char text[kEditorMessageTextSize];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    if (g_messageGather) {
        // The separator goes in only before a second or later message: "a" and then "b" give "a",
        // a blank line and "b".
        g_messageGather->m_text += (g_messageGather->m_text.empty() ? "" : "\n\n") + std::string(text);
        return;
    }
    AddEditorMessagePlate(text, nullptr, nullptr, false, nullptr, nullptr);
}

TEditorMessageGather::TEditorMessageGather() : m_outer(g_messageGather)
{
    // Gatherers nest: the newest takes the messages and its destructor brings the outer one back.
    // They must therefore end in the reverse order of their making, as local variables do.
    g_messageGather = this;
}

TEditorMessageGather::~TEditorMessageGather()
{
    g_messageGather = m_outer;
}

void AskEditorQuestion(const char* text, TBMCallback okCallback, void* okData, TBMCallback cancelCallback,
                       void* cancelData)
{
    AddEditorMessagePlate(text ? text : "", okCallback, okData, true, cancelCallback, cancelData);
}

ObjectSemantics WithOwnNumbers(ObjectSemantics incoming, const ObjectSemantics& own)
{
    // Each number is removed first, so one that the object lacks does not survive from the
    // incoming set. With an incoming key of 7, an own key of 3 gives 3, and no own key gives none.
    for (const int bit : {int(kSemKey), int(kSemDoor), int(kSemLever), int(kSemStoryId), int(kSemChest)}) {
        RemoveObjectSemantic(incoming, bit);
        if (HasSemantic(own, bit))
            SetObjectSemantic(incoming, bit, GetObjectSemantic(own, bit));
    }
    // A container keeps its contents; one that has none yet gets 0, which
    // the world's container repair turns into contents of its own.
    if (HasSemantic(incoming, kSemInventory) || HasSemantic(own, kSemInventory))
        SetObjectSemantic(incoming, kSemInventory,
                          HasSemantic(own, kSemInventory) ? GetObjectSemantic(own, kSemInventory) : 0);
    return incoming;
}

void AskEditorChoice(const char* text, TBMCallback ok, TBMCallback cancel, void* data, TBMCallback closed)
{
    auto* plate = new CMessagePlate(kEditorMessageWidth, text ? text : "", GetEditorFont());
    plate->SetButton(kEditorButtonOk, ok, data);
    plate->SetButton(kEditorButtonCancel, cancel, data);
    plate->SetCloseCallback(closed, data);
    plate->Layout();
    if (g_PlateManager)
        g_PlateManager->AddPlate(kEditorPlateLayer, plate, kEditorMessageX, kEditorMessageY, 0);
    else
        delete plate;
}

bool IsFileWritable(const char* path)
{
    if (!path)
        return false;
    const std::string mapped = MapGamePath(path);
    struct stat status {};
    if (stat(mapped.c_str(), &status) != 0)
        return false;
    // A read-only file counts as such also for a user who may write anyway.
    const bool writeBits = (status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
    // Both tests are needed: mode 0444 fails on the bits even for root, while another user's 0644
    // file passes them and fails in access.
    return writeBits && access(mapped.c_str(), W_OK) == 0;
}

void SaveEditorPersist()
{
    FILE* file = GameFopen(kEditorPersistFile, "wb");
    if (!file)
        return;
    // The order is the file format: LoadEditorPersist reads the palette byte first, then the
    // overview byte.
    const uint8_t bytes[2] = {g_EditorPersist.paletteOpen, g_EditorPersist.overviewOpen};
    std::fwrite(bytes, 1, sizeof bytes, file);
    std::fclose(file);
}

void LoadEditorPersist()
{
    FILE* file = GameFopen(kEditorPersistFile, "rb");
    if (!file) {
        // A file that is there but cannot be read is the user's to mend: it
        // stays, and the reason is told.
        const int error = errno;
        // The error was copied before this call, which may change errno itself.
        if (GameFileExists(kEditorPersistFile))
            ShowEditorMessage("Can't read %s: %s", kEditorPersistFile, std::strerror(error));
        return;
    }
    uint8_t bytes[2] = {g_EditorPersist.paletteOpen, g_EditorPersist.overviewOpen};
    const size_t read = std::fread(bytes, 1, sizeof bytes, file);
    std::fclose(file);
    // A short file changes only what it holds: with one byte the overview flag keeps its value.
    if (read >= 1)
        g_EditorPersist.paletteOpen = bytes[0];
    if (read >= 2)
        g_EditorPersist.overviewOpen = bytes[1];
}
