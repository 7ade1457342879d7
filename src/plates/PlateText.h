// Small text helpers of the panels: GUI fonts by number and one-line texts
// drawn through the renderer, aligned in a field.
#pragma once

class CFont;

// GUI font n when the GUI holds more fonts than n, else null.
CFont* PlateFont(int n);
int PlateTextWidth(CFont* font, const char* text);
// The text centred in a field of the width at x and, vertically, in the
// height at y. Nothing without a font.
void DrawCentredText(CFont* font, const char* text, int x, int y, int width, int height, int depth);
