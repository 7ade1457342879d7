// A cloud of small animated sprites scattered around a motion path: for a
// number of updates each update spawns a burst of shapes, each with a random
// animation, start frame, colour and life; the set ends when the last dies.
#pragma once

#include "effects/MotionPath.h"

#include <cstdint>
#include <memory>
#include <vector>

class CScriptDrawTarget;
struct TSprite;

class CShapeSet {
public:
    struct TShape {
        int32_t x, y;
        int32_t shape;
        int32_t frame;
        int32_t life; // 0: free
        float red, green, blue;
    };
    struct TParameters {
        int32_t spawningUpdates = 1;
        int32_t xSpread = 1, ySpread = 1;
        // Colour channels 0 to 255.
        int32_t redMinimum = 255, greenMinimum = 255, blueMinimum = 255;
        int32_t redMaximum = 255, greenMaximum = 255, blueMaximum = 255;
        int32_t lifeMinimum = 1, lifeMaximum = 1;
        int32_t burstMinimum = 1, burstMaximum = 1;
        bool randomStartFrame = false;
        // Read and step the path for each shape rather than once a burst.
        bool samplePerShape = false;
        // Draw each shape centred on its point.
        bool centred = false;
    };

    // Takes the path and the image sets (the frames of each shape). A
    // maximum below its minimum becomes the minimum, a spread below 1
    // becomes 1. Runs the first update at once.
    CShapeSet(std::unique_ptr<CMotionPath> path, const TParameters& parameters,
              std::vector<std::vector<TSprite*>> imageSets);
    ~CShapeSet();
    CShapeSet(const CShapeSet&) = delete;
    CShapeSet& operator=(const CShapeSet&) = delete;

    // 1 once the spawning updates are done and no shape was alive.
    int32_t Update();
    void Draw(CScriptDrawTarget& renderer, int32_t x, int32_t y, int32_t depth, int32_t firstDrawId) const;

    int32_t Capacity() const { return int32_t(m_shapes.size()); }
    const TShape& Shape(int32_t index) const { return m_shapes[size_t(index)]; }
    int32_t LiveCount() const;
    int32_t UpdatesDone() const { return m_updatesDone; }

private:
    int32_t FrameCount(int32_t shape) const { return int32_t(m_imageSets[size_t(shape)].size()); }
    void Spawn(TShape& shape, int32_t centreX, int32_t centreY);

    std::vector<std::vector<TSprite*>> m_imageSets;
    std::vector<TShape> m_shapes;
    std::unique_ptr<CMotionPath> m_path;
    int32_t m_xSpread, m_ySpread;
    int32_t m_burstMinimum, m_burstRange;
    int32_t m_lifeMinimum, m_lifeRange;
    int32_t m_colourMinimum[3];
    int32_t m_colourRange[3];
    bool m_randomStartFrame, m_samplePerShape, m_centred;
    int32_t m_spawningUpdates;
    int32_t m_updatesDone = 0;
    int32_t m_lastTaken = -1;
};
