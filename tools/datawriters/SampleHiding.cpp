/*
 * Produces the effect script for hiding in shadows and stores it in a sample tree.
 * WriteSampleHiding takes the text from SampleShadowsScript and writes it byte for byte to
 * survivor.mgc in the magic folder under the given root, making that folder when needed. The text
 * has two named parts, one drawn around the source and one around the target.
 */
#include "tools/datawriters/SampleHiding.h"

#include "platform/win32/GamePath.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

const char* SampleShadowsScript()
{
    // The angle steps close a full circle: 8 times 0.7854 and 3 times 2.0944 both give 6.283, so
    // another dot count needs another step.
    return "{ Hiding in shadows: dark smoke rises round the caster while it casts,\n"
           "  and a dim shade circles the hidden one at its feet. }\n"
           "name \"Shadows Source\"\n"
           "begin\n"
           "  t := min((SpellTime / 32), 1);\n"
           "  fade := spline5(0, 0.8, 1, 0.4, 0, t);\n"
           "  i := 0;\n"
           "  while (i < 8) do begin\n"
           "    angle := ((i * 0.7854) + (t * 2));\n"
           "    DrawDot((SourceX + (cos(angle) * 20)), (SourceY + (t * 48)), (SourceZ + (sin(angle) * 20)), 10,\n"
           "            (fade * 0.15), (fade * 0.1), (fade * 0.25), 1);\n"
           "    i := (i + 1);\n"
           "  end\n"
           "end\n"
           "name \"Shadows Target\"\n"
           "begin\n"
           "  i := 0;\n"
           "  while (i < 3) do begin\n"
           "    angle := ((i * 2.0944) + (SpellTime * 0.08));\n"
           "    DrawDot((TargetX + (cos(angle) * 18)), (TargetY + 6), (TargetZ + (sin(angle) * 18)), 14,\n"
           "            0.1, 0.05, 0.2, 1);\n"
           "    i := (i + 1);\n"
           "  end\n"
           "end\n";
}

bool WriteSampleHiding(const char* folder)
{
    const std::filesystem::path magic = std::filesystem::path(folder) / "magic";
    std::error_code error;
    std::filesystem::create_directories(magic, error);
    FILE* file = GameFopen((magic / "survivor.mgc").string().c_str(), "wb");
    if (!file)
        return false;
    const char* text = SampleShadowsScript();
    const size_t size = std::strlen(text);
    const bool written = std::fwrite(text, 1, size, file) == size;
    // The close stands first so that it also runs after a short write.
    return std::fclose(file) == 0 && written;
}
