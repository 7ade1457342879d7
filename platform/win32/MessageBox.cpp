/*
 * Answers a message box from the first source that can: the installed hook, an SDL box when the
 * environment names a display, or the default answer for the type, with the text on stderr. An SDL
 * box that fails or closes without a choice falls through to that default. Only the SDL box gets
 * wrapped text; the hook and stderr get it as passed.
 */
#include "platform/win32/Win32.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

MessageBoxHook g_messageBoxHook = nullptr;

// Looks at environment variables alone and tries no connection, so the SDL box can still fail
// after a true result.
bool HasDisplay()
{
    // KEL_MESSAGE_BOXES=stderr keeps boxes off a display nobody watches (CI under Xvfb).
    const char* boxes = std::getenv("KEL_MESSAGE_BOXES");
    if (boxes && std::strcmp(boxes, "stderr") == 0)
        return false;
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

int ShowSdlBox(const char* text, const char* caption, UINT type)
{
    // Three is the largest set added below (Yes, No, Cancel); `add` does not check the bound.
    SDL_MessageBoxButtonData buttons[3];
    int count = 0;
    auto add = [&](int id, const char* label, Uint32 flags) {
        buttons[count].flags = flags;
        buttons[count].buttonid = id;
        buttons[count].text = label;
        ++count;
    };
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
        add(IDOK, "OK", SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT);
        add(IDCANCEL, "Cancel", SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT);
        break;
    case MB_YESNOCANCEL:
        add(IDYES, "Yes", SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT);
        add(IDNO, "No", 0);
        add(IDCANCEL, "Cancel", SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT);
        break;
    case MB_YESNO:
        add(IDYES, "Yes", SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT);
        // With no Cancel button, Escape answers No.
        add(IDNO, "No", SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT);
        break;
    default:
        // Covers MB_OK and the types not listed; Return and Escape both press the one button.
        add(IDOK, "OK", SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT);
        break;
    }
    Uint32 flags = SDL_MESSAGEBOX_INFORMATION;
    // The icon sits in bits 4 to 7: MB_OKCANCEL with MB_ICONWARNING is 0x31, and the mask leaves
    // 0x30.
    if ((type & 0xF0) == MB_ICONERROR)
        flags = SDL_MESSAGEBOX_ERROR;
    else if ((type & 0xF0) == MB_ICONWARNING)
        flags = SDL_MESSAGEBOX_WARNING;

    SDL_MessageBoxData data{};
    data.flags = flags;
    data.title = caption ? caption : "Error";
    data.message = text ? text : "";
    data.numbuttons = count;
    data.buttons = buttons;
    int answer = 0;
    // A negative answer means no button was chosen.
    if (SDL_ShowMessageBox(&data, &answer) != 0 || answer < 0)
        return -1;
    return answer;
}

} // namespace

// Fills each line with as many words as fit. A run of blanks shrinks to one, blanks at the start
// of a line vanish, and null gives an empty string.
std::string WrapMessageBoxText(const char* text)
{
    const size_t columns = size_t(kMessageBoxColumns);
    std::string wrapped;
    std::string line;
    auto endLine = [&] {
        wrapped += line;
        wrapped += '\n';
        line.clear();
    };
    // One paragraph (no line break of its own) word by word.
    auto addWord = [&](std::string word) {
        // The 1 is the joining blank: after 50 characters a word of 9 fills the line to 60, while
        // one of 10 starts a new line.
        if (!line.empty() && line.size() + 1 + word.size() > columns)
            endLine();
        if (!line.empty())
            line += ' ';
        // Runs only on an empty line, for a word wider than the box: 130 characters become pieces
        // of 60, 60 and 10.
        while (line.size() + word.size() > columns) {
            const size_t room = columns - line.size();
            line += word.substr(0, room);
            word.erase(0, room);
            endLine();
        }
        line += word;
    };
    std::string word;
    for (const char* p = text ? text : ""; *p; ++p) {
        if (*p == ' ' || *p == '\n') {
            if (!word.empty())
                addWord(word);
            word.clear();
            // Ends the line even when it is empty, so blank lines in the text survive.
            if (*p == '\n')
                endLine();
        } else {
            word += *p;
        }
    }
    if (!word.empty())
        addWord(word);
    wrapped += line;
    return wrapped;
}

int DefaultMessageBoxAnswer(UINT type)
{
    switch (type & MB_TYPEMASK) {
    case MB_YESNO:
    case MB_YESNOCANCEL:
        return IDYES;
    default:
        return IDOK;
    }
}

MessageBoxHook SetMessageBoxHook(MessageBoxHook hook)
{
    // The old hook goes back to the caller, who can reinstall it afterwards.
    MessageBoxHook old = g_messageBoxHook;
    g_messageBoxHook = hook;
    return old;
}

int MessageBoxA(HWND, const char* text, const char* caption, UINT type)
{
    if (g_messageBoxHook)
        return g_messageBoxHook(text, caption, type);
    if (HasDisplay()) {
        // The box is as wide as its longest line.
        const std::string wrapped = WrapMessageBoxText(text);
        int answer = ShowSdlBox(wrapped.c_str(), caption, type);
        if (answer > 0)
            return answer;
    }
    int answer = DefaultMessageBoxAnswer(type);
    std::fprintf(stderr, "[%s] %s\n", caption ? caption : "Error", text ? text : "");
    std::fprintf(stderr, "[answered %s]\n", answer == IDYES ? "Yes" : "OK");
    std::fflush(stderr);
    return answer;
}
