/*
 * Makes the text of the save-slot screen and writes it as one file. SampleSaveSlotLayout joins the
 * screen's form, the form of a row and three button forms, with two helpers placing fields and
 * captioned buttons by the header's constants. WriteSampleSaveSlots makes the folder, takes that
 * text and writes it; nothing is kept between calls.
 */
#include "tools/datawriters/SampleSaveSlots.h"

#include "platform/win32/GamePath.h"
#include "tools/datawriters/SampleEditorLayouts.h"

#include <cstdio>
#include <filesystem>

namespace {

// A picture behind the controls that takes no press.
constexpr char kSlotBackdrop[] = "hotarea (0, 0) - (0, 0)";

std::string SlotField(int id, int x, int y)
{
    return "  begin custom id " + std::to_string(id) + " end custom" + At(x, y);
}

// A form as large as the row holding one of its buttons with its caption.
std::string SlotButtonForm(const char* form, const char* name, int callback, int y, const char* caption, int captionX)
{
    // The caption's place is counted from the button's corner: "Load" has its button at (370, 14)
    // and its caption at (404, 19).
    return std::string("name \"") + form + "\"\nbegin form\n  " + EditorButton(name, callback) +
           At(kSampleSlotButtonX, y) + "  begin static name \"" + caption + "\" end static" +
           At(kSampleSlotButtonX + captionX, y + 5) + "end form\n";
}

} // namespace

std::string SampleSaveSlotLayout()
{
    // Three rows of 100 give the area (0, 0) - (486, 300). Placed at (20, 44) it ends at (506,
    // 344), inside the screen's 580 by 374.
    const std::string area = "(0, 0) - (" + std::to_string(kSampleSlotRowWidth) + ", " +
                             std::to_string(kSampleSlotRowHeight * kSampleSlotRowsShown) + ")";
    // The load and save forms put their buttons at the same place, (370, 14), so a row has room
    // for only one of them; delete stands below at y 58.
    return "{ The save-slot screen: the slot list (object 6) in a scrolled view. }\n"
           "name \"Load/Save Plate\"\n"
           "begin form\n"
           "  " + EditorPicture(kEditorGuiLoadSavePanel, kSlotBackdrop) + At(0, 0) +
           "  begin static name \"Save slots\" end static" + At(20, 16) +
           "  begin vertscroll\n"
           "    " + EditorPicture(kEditorGuiArrow) + "\n"
           "    " + EditorPicture(kEditorGuiThumb) + "\n"
           "    " + EditorPicture(kEditorGuiArrow) + "\n"
           "    begin custom id 6 end custom\n"
           "    content area " + area + " shift -4 name \"save_slot_scroll\"\n"
           "  end vertscroll" + At(kSampleSlotListX, kSampleSlotListY) +
           "end form\n\n"
           "{ A slot's row: its thumbnail (object 0), first and second text (1, 2), date (3), time (4) and\n"
           "  number (5); its buttons: load (callback 2), save (1) and delete (0). }\n"
           "name \"Slot GUI\"\n"
           "begin form\n"
           "  " + EditorPicture(kEditorGuiInputPanel, kSlotBackdrop) + At(0, 0) +
           SlotField(0, kSampleSlotThumbnailX, kSampleSlotThumbnailY) + SlotField(1, kSampleSlotTextX, 8) +
           SlotField(2, kSampleSlotTextX, 26) + SlotField(3, kSampleSlotTextX, 48) +
           SlotField(4, kSampleSlotTextX, 70) + SlotField(5, kSampleSlotTextX + 80, 70) +
           "end form\n" +
           SlotButtonForm("Slot Load Button", "slot_load_button", 2, kSampleSlotFirstButtonY, "Load", 34) +
           SlotButtonForm("Slot Save Button", "slot_save_button", 1, kSampleSlotFirstButtonY, "Save", 34) +
           SlotButtonForm("Slot Delete Button", "slot_delete_button", 0, kSampleSlotDeleteButtonY, "Delete", 28);
}

bool WriteSampleSaveSlots(const std::string& root)
{
    std::error_code error;
    // With an error code the call does not throw, and a folder that already exists is no error.
    // The path is joined with `/` because std::filesystem on POSIX takes a backslash as part of a
    // name.
    std::filesystem::create_directories(std::filesystem::path(root) / "bmg", error);
    const std::string text = SampleSaveSlotLayout();
    // After a folder error no file is opened, and the null pointer makes the result false.
    FILE* file = error ? nullptr : GameFopen((root + "\\bmg\\savegame.bmg").c_str(), "wb");
    bool ok = file && std::fwrite(text.data(), 1, text.size(), file) == text.size();
    if (file)
        ok = std::fclose(file) == 0 && ok;
    return ok;
}
