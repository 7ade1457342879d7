// The texts of the line shown over a hovered agent: the attitude words of
// its amount (441 to 449) and the monster identification's lines (170 to
// 182), all of group 10000.
#pragma once

class TTextGroup;

void AddSampleInfoTexts(TTextGroup& group);
