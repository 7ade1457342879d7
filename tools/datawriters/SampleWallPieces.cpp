#include "tools/datawriters/SampleWallPieces.h"

#include <cstdio>

namespace {

constexpr int kPieceSize = 64;

// Rows of bricks as the plain piece has them.
void DrawBricks(CPicture& piece)
{
    piece.FillRect(0, 0, kPieceSize, kPieceSize, Rgb565(90, 80, 70));
    for (int row = 0; row < 8; ++row) {
        const int shift = row % 2 ? 8 : 0;
        for (int x = -shift; x < kPieceSize; x += 16)
            piece.FillRect(x + 1, row * 8 + 1, 14, 6, Rgb565(170 + 10 * (row % 3), 90, 60));
    }
}

} // namespace

CPicture DrawSampleWallPiece(int piece)
{
    CPicture picture(kPieceSize, kPieceSize);
    switch (piece) {
    case 0:
    case 1:
        // A pane with its cross in the bricks; the shutters stand open
        // beside it.
        DrawBricks(picture);
        picture.FillRect(18, 12, 28, 30, Rgb565(50, 40, 30));
        picture.FillRect(20, 14, 24, 26, Rgb565(120, 170, 220));
        picture.FillRect(31, 14, 2, 26, Rgb565(50, 40, 30));
        picture.FillRect(20, 26, 24, 2, Rgb565(50, 40, 30));
        if (piece == 1) {
            picture.FillRect(6, 12, 11, 30, Rgb565(40, 110, 50));
            picture.FillRect(47, 12, 11, 30, Rgb565(40, 110, 50));
        }
        break;
    case 2:
        // Plaster over a dark skirting.
        picture.FillRect(0, 0, kPieceSize, kPieceSize, Rgb565(225, 210, 170));
        picture.FillRect(0, 54, kPieceSize, 10, Rgb565(110, 70, 40));
        picture.FillRect(0, 20, kPieceSize, 2, Rgb565(200, 185, 150));
        break;
    case 3:
        // A bracket with a burning head, in the middle of the wall's face.
        picture.FillRect(30, 24, 4, 22, Rgb565(70, 50, 30));
        picture.FillRect(26, 44, 12, 3, Rgb565(60, 60, 65));
        picture.FillEllipse(32, 18, 5, 8, Rgb565(250, 140, 20));
        picture.FillEllipse(32, 20, 2, 4, Rgb565(255, 240, 120));
        break;
    default: break;
    }
    return picture;
}

TCubeRecord SampleWallCube()
{
    return MakeCubeRecord(0, 63, 63, 8, 60);
}

std::vector<TCubeRecord> SampleWallPieceCubes()
{
    // The torch's foot is the wall's: it hangs where the piece's cube starts.
    return {SampleWallCube(), SampleWallCube(), SampleWallCube(), MakeCubeRecord(0, 63, 63, 2, 60)};
}

std::vector<CParentObject> SampleWallPieceTypes()
{
    std::vector<CParentObject> types;
    const char* const names[kSampleWallPieceCount] = {"Window", "Shuttered window", "Inner wall", "Torch"};
    for (int piece = 0; piece < kSampleWallPieceCount; ++piece) {
        types.push_back(NewParentRecord(kSampleObjectPictures + piece));
        std::snprintf(types.back().name, sizeof types.back().name, "%s", names[piece]);
    }
    return types;
}
