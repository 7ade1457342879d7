// Screen texts: a small markup over the GUI manager's fonts for loading
// texts, captions, text boxes and text sprites.
//
// Markup of 8-bit texts:
//   - every character after a space is upper-cased;
//   - a carriage return followed by a character c switches to font c − 1
//     (texts start with font 0); a line feed ends the line;
//   - a variable reference, character 11 then 'Category','Name', stands for
//     the decimal value of that global variable (not in ScreenPrintfAt,
//     MeasureScreenText and MakeScreenTextSprite);
//   - in DrawCenteredText and MeasureTextBlock only, an image reference, a
//     tab then 'image','list', puts that picture in front of the line's text.
// Nothing is drawn or measured unless the font table holds more than 21
// fonts with font 21 present. A malformed reference, or one to a variable
// that does not exist, ends the text there.
#pragma once

#include <cstdint>

struct TSprite;

// Printf-style texts are formatted into this many bytes and cut.
constexpr int kScreenTextBufferSize = 2048;
constexpr int kVariableMarker = 11;
constexpr int kImageMarker = 9;

// At depth −32000.
void ScreenPrintf(int x, int y, const char* format, ...) __attribute__((format(printf, 3, 4)));
// Each segment through the renderer from x, one line step apart.
void ScreenPrintfAt(int x, int y, int depth, const char* format, ...) __attribute__((format(printf, 4, 5)));
// The size with lines broken at the screen width.
void MeasureScreenText(int* width, int* height, const char* text);
// The text left-aligned into a new sprite of its measured size; null when
// it has no size.
TSprite* MakeScreenTextSprite(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Each line centred in `width`, with pictures in front of lines.
void DrawCenteredText(int x, int y, int depth, int width, const char* text);
void CenteredPrintf(int x, int y, int width, const char* format, ...) __attribute__((format(printf, 4, 5)));
void CenteredPrintfAt(int x, int y, int depth, int width, const char* format, ...)
    __attribute__((format(printf, 5, 6)));

// A new sprite `width` pixels wide with every line centred; null for a
// malformed reference.
TSprite* MakeTextSprite(int width, const char* format, ...) __attribute__((format(printf, 2, 3)));
void MeasureTextSprite(int* width, int* height, int maxWidth, const char* text);

// The size of a text box for the text: the markup of DrawCenteredText plus
// 4 pixels of margin on each side.
void MeasureTextBlock(const char* text, int* width, int* height);

// Replaces the variable references of the text (a buffer of `size` bytes)
// by their values, the result cut to the buffer. A malformed reference or
// an unknown variable stops the expansion, the rest left as it is.
void ExpandTextVariables(char* text, int size);

// Releases the pictures that texts drew in this frame (the render loop,
// once per frame); the records are kept for the next frame.
void ReleaseFrameImages();
// Releases them and frees the records (at exit).
void FreeFrameImages();
// Pictures held by this frame's texts.
int FrameImageCount();
