/*
 * Composes four text files in memory and writes them under a root folder. The text functions touch
 * no files and keep no state, so their results can be examined without a tree on disk. The layout
 * is assembled from button and form snippets whose positions come from the header's constants,
 * while the quests, spells and page text are fixed strings. WriteSampleClueBook creates the
 * layout's folder first and then writes the files in turn, stopping at the first failure.
 */
#include "tools/datawriters/SampleClueBook.h"

#include "platform/win32/GamePath.h"
#include "tools/datawriters/SamplePanels.h"

#include <cstdio>
#include <filesystem>

namespace {

// Images of list 8: the automap bar's plain buttons, green and red (lit two
// further on), and its panel (120).
std::string ClueButton(const char* name, int callback, int x, int y, int image = kSamplePlainGreenButton)
{
    char text[400];
    // A negative callback leaves the mouseclick clause out, so such a button names no callback.
    // The lit picture is always image + 2, which means that any image passed in needs its lit look
    // two numbers further on. The temporary string behind c_str() lives until the call ends, so
    // the pointer stays valid while snprintf reads it. Text beyond the buffer would be cut off,
    // losing the position at the end.
    std::snprintf(text, sizeof text,
                  "  begin button normal image list 8 index %d highlight image list 8 index %d name \"%s\"%s\n"
                  "  end button position (%d, %d)\n",
                  image, image + 2, name,
                  callback >= 0 ? (" mouseclick callback id " + std::to_string(callback)).c_str() : "", x, y);
    return text;
}

// The forms differ only in their name: callback 0 stands at (0, 330) and callback 1 at (500, 330),
// both red.
std::string PagingForm(const char* name)
{
    return std::string("name \"") + name + "\"\nbegin form\n" +
           ClueButton("previous_page", 0, 0, kSamplePagingY, kSamplePlainRedButton) +
           ClueButton("next_page", 1, kSamplePagingNextX, kSamplePagingY, kSamplePlainRedButton) + "end form\n";
}

// Returns true only if the file opened, took every byte and closed without error. The close counts
// because buffered bytes may not reach the disk until then. Binary mode keeps the line ends as a
// bare newline.
bool WriteClueText(const std::string& path, const std::string& text)
{
    FILE* file = GameFopen(path.c_str(), "wb");
    bool ok = file && std::fwrite(text.data(), 1, text.size(), file) == text.size();
    if (file)
        ok = std::fclose(file) == 0 && ok;
    return ok;
}

} // namespace

std::string SampleClueBookLayout()
{
    std::string tabs;
    // Unlike ClueButton's, these buttons carry no position of their own: the surrounding row list
    // spaces them by the tab pitch.
    for (const char* tab : kSampleClueBookTabs)
        tabs += "      begin button normal image list 8 index " + std::to_string(kSamplePlainGreenButton) +
                " highlight image list 8 index " + std::to_string(kSamplePlainGreenButton + 2) + " name \"" +
                std::string(tab) + "\" end button\n";
    std::string text = "{ The clue book: the quests, the text, the known spells and the notes under their\n"
                       "  tabs, and a close button (callback 0). }\n"
                       "name \"ClueBook\"\n"
                       "begin form\n"
                       "  begin tab\n"
                       "    primary begin list row xspacing " +
                       std::to_string(kSampleClueTabPitch) + "\n" + tabs +
                       "    name \"cluebook_tabs\" end list\n";
    // Pages are emitted in the same order as the tab names above, so entry n of both arrays
    // belongs together: "tab_spells" is entry 2 and goes with object 3. Reorder or extend both
    // arrays alike.
    for (const int id : kSampleClueBookPages)
        text += "    begin custom id " + std::to_string(id) + " end custom\n";
    char positions[160];
    std::snprintf(positions, sizeof positions, "    position primary (%d, %d) position secondary (%d, %d)\n",
                  kSampleClueTabX, kSampleClueTabY, kSampleCluePageX, kSampleCluePageY);
    text += positions;
    text += "    name \"cluebook_pages\"\n  end tab position (0, 0)\n";
    text += ClueButton("close_button", 0, kSampleClueCloseX, kSampleClueCloseY, kSamplePlainRedButton);
    text += "end form\n\n";
    text += "{ The paging buttons of the quest page and the picture lists: 0 previous, 1 next. }\n";
    for (const char* form : {"QuestNextPrev", "KilledNPCNextPrev", "SpellInfoNextPrev", "BuriedItemsNextPrev"})
        text += PagingForm(form);
    text += "\n{ The note viewer: 0 previous, 1 next, 2 new, 3 delete, 4 edit; the note's text. }\n"
            "name \"NoteViewerButtons\"\nbegin form\n";
    const char* const viewerButtons[] = {"previous_note", "next_note", "new_note", "delete_note", "edit_note"};
    // The index serves as callback number and as column, so the order of the names is part of the
    // layout. Entry 3, "delete_note", gets callback 3, x = 3 * 70 = 210 and the red picture; the
    // others are green.
    for (int n = 0; n < 5; ++n)
        text += ClueButton(viewerButtons[n], n, n * kSampleNoteButtonPitch, kSampleNoteButtonY,
                           n == 3 ? kSamplePlainRedButton : kSamplePlainGreenButton);
    // The editor's delete button has a form of its own but continues the numbering with 2, so it
    // stays distinct from cancel and save.
    text += "end form\n"
            "name \"NoteViewerContents\"\nbegin form\n"
            "  begin custom id 0 end custom position (0, 0)\n"
            "end form\n\n"
            "{ The note editor: the text (object 0), cancel (0) and save (1); delete (2) apart. }\n"
            "name \"NoteEditor\"\nbegin form\n"
            "  begin custom id 0 end custom position (20, 20)\n" +
            ClueButton("cancel_note", 0, 20, kSampleEditorButtonY, kSamplePlainRedButton) +
            ClueButton("save_note", 1, 100, kSampleEditorButtonY) +
            "end form\n"
            "name \"NoteEditor Delete Button\"\nbegin form\n" +
            ClueButton("delete_edited_note", 2, 180, kSampleEditorButtonY, kSamplePlainRedButton) + "end form\n";
    return text;
}

// Quests refer to clues by name: "well" lists "bucket" and "spring", "gate" lists "key", and each
// has a clue record of that name. Rename a clue in both places. The records vary on purpose in
// line breaks and in the order of list and index.
std::string SampleQuestList()
{
    return "{ The clue book's quests and the clues they name. }\n"
           "begin quest\n"
           "  name \"well\" title \"The dry well\" description \"The village well gives no water.\"\n"
           "  clue \"bucket\" clue \"spring\"\n"
           "  image list 8 index 634\n"
           "end quest\n"
           "begin clue\n"
           "  name \"bucket\" title \"A broken bucket\" description \"Its rope was cut.\"\n"
           "end clue\n"
           "begin clue\n"
           "  name \"spring\" title \"The hill spring\" description \"Water runs under the hill.\"\n"
           "  image index 634 list 8\n"
           "end clue\n"
           "begin quest\n"
           "  name \"gate\" title \"The locked gate\" description \"The gate stays shut.\" clue \"key\"\n"
           "end quest\n"
           "begin clue name \"key\" title \"An iron key\" description \"Found in the grass.\" end clue\n";
}

// Records are found by position, so inserting one shifts the spells after it: "Healing touch" is 0
// and "Spark" is 1. The note ranges of each spell cover 0 to 99 without gap or overlap; 39 still
// reads "Heals a little." and 40 "Heals a lot."
std::string SampleSpellInfo()
{
    return "{ The clue book's spell descriptions: record n is spell n of a member's mask. }\n"
           "begin spell\n"
           "  title \"Healing touch\"\n"
           "  normal image list 8 index 634 highlight image list 8 index 618\n"
           "  note min 0 max 39 \"Heals a little.\" note min 40 max 99 \"Heals a lot.\"\n"
           "  general note \"Touch a friend.\"\n"
           "end spell\n"
           "begin spell\n"
           "  title \"Spark\"\n"
           "  normal image list 8 index 622 highlight image list 8 index 619\n"
           "  note min 0 max 99 \"A small flame.\"\n"
           "end spell\n";
}

std::string SampleClueBookText()
{
    return "Notes of the village elder\n"
           "The well dried up in the spring.\n"
           "Nobody has been up the hill since.\n";
}

bool WriteSampleClueBook(const std::string& root)
{
    std::error_code error;
    // Creates the root as well if it is missing, and an existing folder is no error. The other
    // three files lie directly in the root and need no folder more.
    std::filesystem::create_directories(std::filesystem::path(root) / "bmg", error);
    return !error && WriteClueText(root + "\\bmg\\cluebook.bmg", SampleClueBookLayout()) &&
           WriteClueText(root + "\\questlst.tx2", SampleQuestList()) &&
           WriteClueText(root + "\\spellnfo.dat", SampleSpellInfo()) &&
           WriteClueText(root + "\\chattest.txt", SampleClueBookText());
}
