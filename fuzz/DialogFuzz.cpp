// The dialog files ("dialogs.txt"): the file read, then every dialog
// started and walked along its questions (each step the next question in
// turn), the flags switching through the callback; the flags saved and read
// back.
#include "fuzz/FuzzSupport.h"

#include "story/DialogSystem.h"

#include <vector>

namespace {

constexpr char kDialogStatePath[] = "dialogs.000";
constexpr int kDialogWalkSteps = 24;

void FuzzDialogFlag(int32_t, int32_t) {}

void WalkDialog(CKelDialogSystem& dialogs, int32_t dialog)
{
    if (!dialogs.StartDialog(dialog))
        return;
    for (int step = 0; step < kDialogWalkSteps; ++step) {
        const int32_t count = dialogs.GetNumQuestions();
        for (int32_t i = -1; i <= count; ++i)
            dialogs.GetQuestion(i);
        dialogs.GetAnswerText();
        dialogs.GetAnswerSoundName();
        if (!count)
            return;
        dialogs.SelectQuestion(step % count);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSetUp();
    FuzzWriteFile("storyeditor\\dialogs.txt", data, size);
    FuzzGuarded([&] {
        CKelDialogSystem dialogs;
        dialogs.LoadDialogSystem("storyeditor", FuzzDialogFlag);
        // The dialogs are found by number; the walk looks at the first few.
        for (int32_t dialog = -1; dialog < 16; ++dialog)
            WalkDialog(dialogs, dialog);
        dialogs.EventChanged(40, 1);
        if (dialogs.Save(kDialogStatePath))
            dialogs.Load(kDialogStatePath);
    });
    return 0;
}
