// The lightning's visual: its scripts, and a bolt from the caster to every
// target along an arc of jittered nodes made once per target.
#pragma once

#include "spellfx/InterpreterSpell.h"

#include <cstdint>
#include <vector>

class CLightningSpell : public CInterpreterSpell {
public:
    // With `scripts` false, for a visual about to be loaded.
    explicit CLightningSpell(bool scripts = true);
    void Start(int32_t argument) override;
    void Execute() override;
    const char* GetClassName() const override { return "CLightningSpell"; }
    void Save(TSaveStream& stream) override;
    void Load(TSaveStream& stream) override;

    // Where the bolts start and end: the anchor moved by a special point.
    void BoltStart(int32_t point[3]) const;
    void BoltEnd(int32_t target, int32_t point[3]) const;

    std::vector<int32_t> nodeCounts;
    // Non-zero once the target's arc is made.
    std::vector<int32_t> drawn;
    // The nodes of target 0 first, then those of target 1, ...
    std::vector<int32_t> nodeX, nodeY, nodeZ;

private:
    void MakeArc(int32_t target, int32_t first, const int32_t start[3], const int32_t end[3]);
    void DrawBolt(int32_t first, int32_t count, const int32_t start[3], const int32_t end[3]);
};
