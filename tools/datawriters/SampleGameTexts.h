// The texts of group 10000 that the sample tree's game shows about items,
// skills and the windows around them: item descriptions, skill tooltips,
// the skill bar's buttons, the trade window's questions, the status page's
// line tooltips, the conversation log's header and the pointer's messages.
#pragma once

class TTextGroup;

void AddSampleGameTexts(TTextGroup& group);
