// The sample tree's hiding in shadows: its effect script, the dark smoke
// that gathers round the caster and the shade that circles it while it
// hides ("magic\survivor.mgc").
#pragma once

const char* SampleShadowsScript();
// False when the file cannot be written.
bool WriteSampleHiding(const char* folder);
