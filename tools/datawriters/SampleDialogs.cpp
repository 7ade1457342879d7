/*
 * Holds one dialog and two monologues as text literals, hands them out through two getters and
 * writes the same literals to disk, so getters and files agree. The header repeats some of the
 * spoken lines and the flag numbers 7 and 8 as constants, so a change of wording belongs in both
 * places.
 */
#include "tools/datawriters/SampleDialogs.h"

#include "tools/datawriters/FolderScope.h"

#include "platform/win32/GamePath.h"

#include <cstdio>
#include <string>

namespace {

// Binary mode keeps the line ends as the literal has them. The file is closed even after a short
// write, and a failing fclose counts too, since buffered bytes may reach the disk only then.
bool WriteDialogText(const char* path, const char* text)
{
    FILE* file = GameFopen(path, "wb");
    if (!file)
        return false;
    const std::string body = text;
    const bool ok = std::fwrite(body.data(), 1, body.size(), file) == body.size();
    return std::fclose(file) == 0 && ok;
}

// The names here are those of SampleDialogs.h.
// Once the hero knows what lies below, a later talk offers the way down,
// which ends the story.
const char kDialogText[] = R"(/ The wanderer by the well.
dialog 1 start hello
node hello answer "Well met, stranger. The well is deep tonight." voice "wanderer_hello"
  ask "What lies below?" ifnot 7 -> below
  ask "Farewell." -> end
  ask "Lead me down the well." if 7 -> down
node below answer "Old water, and older stones." set 7
  ask "Farewell." -> end
node down answer "Then your tale ends below the stones." set 8
  ask "Farewell." -> end
)";

const char kMonologueText[] = R"(/ The sample's monologues: the hero's musing and its fall.
new message SampleMusing
description "The hero muses"
set owner Hero
say time 40 text "The village sleeps."
new message SampleFallen
description "The hero has fallen"
set owner Hero
say time 120 text "I am slain. My tale ends here."
)";

} // namespace

const char* SampleDialogText()
{
    return kDialogText;
}

const char* SampleMonologueText()
{
    return kMonologueText;
}

bool WriteSampleDialogs(const char* folder)
{
    // The paths below are relative, so nothing is made until the scope reports the folder as
    // entered.
    CFolderScope scope(folder);
    if (!scope.Entered() || !GameMakeFolder("storyeditor") || !GameMakeFolder("dat"))
        return false;
    return WriteDialogText("storyeditor\\dialogs.txt", kDialogText) &&
           WriteDialogText("dat\\mono.dat", kMonologueText);
}
