// The saved state of conversations: the first byte picks the block, the
// rest is its bytes. 0: "dialogs.000" (the dialog flags) read into a loaded
// dialog, which is then started; 1: the dialog log block, its titles made (the
// times formatted) and the log saved and read back.
#include "fuzz/FuzzSupport.h"

#include "menus/DialogLogMan.h"
#include "story/DialogSystem.h"

#include <cstdio>

namespace {

constexpr char kDialogFlagsPath[] = "dialogs.000";
constexpr char kFuzzDialogText[] = "dialog 1 start a\n"
                                   "node a answer \"Hello.\" set 40\n"
                                   "  ask \"Again?\" if 40 -> a\n"
                                   "  ask \"Bye.\" ifnot 41 -> end\n";

void ReadDialogFlags(const uint8_t* data, size_t size)
{
    FuzzWriteFile(kDialogFlagsPath, data, size);
    CKelDialogSystem dialogs;
    if (!dialogs.LoadText(kFuzzDialogText, "fuzz"))
        std::abort();
    if (!dialogs.Load(kDialogFlagsPath))
        return;
    dialogs.StartDialog(1);
    dialogs.SelectQuestion(dialogs.GetNumQuestions() - 1);
    dialogs.Save(kDialogFlagsPath);
}

void ReadDialogLog(const uint8_t* data, size_t size)
{
    TFuzzStream input(data, size);
    CDialogLogMan log;
    if (!log.Load(input.Stream()))
        return;
    for (int i = 0; i < log.GetCount(); ++i) {
        const TConversation* conversation = log.GetConversation(i);
        conversation->TitleText();
        for (int line = 0; line < conversation->GetLineCount(); ++line)
            conversation->GetLine(line);
    }
    log.AddLine(u"fuzz", 3);
    FILE* file = std::tmpfile();
    TSaveStream stream;
    stream.SetFile(file);
    log.Save(stream);
    std::rewind(file);
    if (!log.Load(stream))
        std::abort();
    std::fclose(file);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSetUp();
    if (!size)
        return 0;
    const uint8_t block = data[0] % 2;
    FuzzGuarded([&] {
        if (block == 0)
            ReadDialogFlags(data + 1, size - 1);
        else
            ReadDialogLog(data + 1, size - 1);
    });
    return 0;
}
