/*
 * Draws the pictures of the hidden screens and writes the credits script with its background. The
 * pictures are only returned, for the caller to append to image list 0, whereas WriteSampleCredits
 * writes its two files itself. Script and pictures meet through the overlay and emblem numbers:
 * the script names them by the constants that DrawSampleHiddenScreenPictures uses to place them,
 * so the list must be filled without gaps.
 */
#include "tools/datawriters/SampleCredits.h"

#include "graphics/Targa.h"
#include "platform/win32/GamePath.h"
#include "tools/datawriters/SampleData.h"

#include <cstdio>
#include <string>

namespace {

// A 32 x 32 shooter picture: the ship a green wedge, the enemies round
// faces in the row's colour.
CPicture DrawSampleShooterPicture(int image)
{
    CPicture picture(32, 32);
    if (image == kSampleShooterFirst) {
        // Each row is one pixel wider than the last and stays centred near column 16: row 10
        // starts at 16 - 5 = 11 and is 11 wide, covering columns 11 to 21.
        for (int y = 0; y < 32; ++y)
            picture.FillRect(16 - y / 2, y, y + 1, 1, Rgb565(60, 220, 90));
        return picture;
    }
    // Image 140 has no test of its own and takes the last colour.
    const uint16_t colour = image == 133   ? Rgb565(230, 80, 60)
                            : image == 138 ? Rgb565(230, 200, 60)
                            : image == 139 ? Rgb565(80, 140, 240)
                                           : Rgb565(200, 90, 220);
    picture.FillEllipse(16, 16, 15, 12, colour);
    picture.FillRect(9, 12, 4, 4, Rgb565(10, 10, 10));
    picture.FillRect(19, 12, 4, 4, Rgb565(10, 10, 10));
    return picture;
}

CPicture DrawSampleCreditsOverlay()
{
    CPicture picture(800, 600);
    const uint16_t edge = Rgb565(120, 90, 40);
    // Paints only the four edges, each 12 thick; the far ones start at 600 - 12 = 588 and 800 - 12
    // = 788.
    picture.FillRect(0, 0, 800, 12, edge);
    picture.FillRect(0, 588, 800, 12, edge);
    picture.FillRect(0, 0, 12, 600, edge);
    picture.FillRect(788, 0, 12, 600, edge);
    return picture;
}

CPicture DrawSampleCreditsEmblem()
{
    CPicture picture(64, 64);
    // Painted from back to front: the smaller disc leaves a gold ring 7 wide, and the bar lies
    // over both.
    picture.FillEllipse(32, 32, 31, 31, Rgb565(200, 170, 60));
    picture.FillEllipse(32, 32, 24, 24, Rgb565(120, 30, 30));
    picture.FillRect(28, 12, 8, 40, Rgb565(230, 230, 230));
    return picture;
}

// Night blue to violet, with a band of stars.
bool WriteSampleCreditsBackground(const std::string& path)
{
    constexpr int kWidth = 512, kHeight = 384;
    std::vector<uint8_t> bytes(size_t(kWidth) * kHeight * 3);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            uint8_t* pixel = &bytes[(size_t(y) * kWidth + size_t(x)) * 3];
            // Puts a star at every 97th column, shifted from row to row: row 0 has them at 0, 97,
            // 194 and so on, row 1 at 12, 109 and so on. Rows from 192 on have none.
            const bool star = (x * 7 + y * 13) % 97 == 0 && y < kHeight / 2;
            // Bytes are in Targa's order of blue, green, red. The last row reaches 139, 29 and
            // 109, so the casts lose nothing.
            pixel[0] = star ? 255 : uint8_t(80 + y * 60 / kHeight);
            pixel[1] = star ? 255 : uint8_t(10 + y * 20 / kHeight);
            pixel[2] = star ? 255 : uint8_t(20 + y * 90 / kHeight);
        }
    }
    return WriteTarga(bytes.data(), kWidth, kHeight, path.c_str()) == 1;
}

} // namespace

std::string SampleCreditsScript()
{
    // The numbers are formatted in from the constants, giving overlay 141 and emblem 142, so the
    // script follows if the pictures move.
    char overlay[64];
    std::snprintf(overlay, sizeof overlay, "overlay index %d list 0\n", kSampleCreditsOverlay);
    char emblem[80];
    std::snprintf(emblem, sizeof emblem, "  begin image index %d list 0 end image\n", kSampleCreditsEmblem);
    char walk[96];
    std::snprintf(walk, sizeof walk, "    left begin animation index %d list 0 end animation\n", kSampleWalkAnimation);
    return std::string("{ The credits of the sample tree }\n"
                       "background \"static\\credits.tga\"\n") +
           overlay +
           "begin list\n"
           "  scrollspeed 3\n"
           "  align center\n"
           "  begin text \"Keltaron\" end text\n"
           "  space (0, 16)\n" +
           emblem +
           "  space (0, 16)\n"
           "  begin text \"Programming\" newline \"The Keltaron developers\" end text\n"
           "  pause 30\n"
           "  space (0, 24)\n"
           "  begin xsplit\n"
           "    percentage 30\n" +
           walk +
           "    right begin text \"The hero walks on\" end text\n"
           "    right align left center\n"
           "  end xsplit\n"
           "  space (0, 24)\n"
           "  scrollspeed 2\n"
           "  begin text \"Thank you for playing\" end text\n"
           "  space (0, 400)\n"
           "  position 384\n"
           "end list\n";
}

std::vector<CPicture> DrawSampleHiddenScreenPictures(int first)
{
    std::vector<CPicture> pictures;
    for (int image = first; image <= kSampleCreditsEmblem; ++image) {
        // A picture's place in the result decides its number in the list, so unused numbers such
        // as 134 get a one-pixel filler. `first` must equal the count of pictures already in the
        // list. Overlay and emblem are tested first because they would also pass the test for 138
        // and above.
        if (image == kSampleCreditsOverlay)
            pictures.push_back(DrawSampleCreditsOverlay());
        else if (image == kSampleCreditsEmblem)
            pictures.push_back(DrawSampleCreditsEmblem());
        else if (image == kSampleShooterFirst || image == 133 || image >= 138)
            pictures.push_back(DrawSampleShooterPicture(image));
        else
            pictures.push_back(CPicture(1, 1));
    }
    return pictures;
}

bool WriteSampleCredits(const char* folder)
{
    const std::string root(folder);
    // The folders "static" and "dat" must exist already, as opening a file does not create them.
    // The script is not begun if the background fails.
    if (!WriteSampleCreditsBackground(root + "\\static\\credits.tga"))
        return false;
    FILE* file = GameFopen((root + "\\dat\\credits.txt").c_str(), "wb");
    if (!file)
        return false;
    const std::string script = SampleCreditsScript();
    bool ok = std::fwrite(script.data(), 1, script.size(), file) == script.size();
    // Closes the file even after a short write, and a failed close also makes the result false.
    ok = std::fclose(file) == 0 && ok;
    return ok;
}
