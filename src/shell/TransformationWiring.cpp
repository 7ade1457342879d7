#include "shell/TransformationWiring.h"

#include "agents/Agent.h"
#include "agents/AgentMagic.h"
#include "agents/AgentManager.h"
#include "agents/PartyMovement.h"
#include "objects/ObjectUseServices.h"
#include "rules/OwnSkills.h"
#include "rules/Skill.h"
#include "rules/SkillBar.h"
#include "rules/SkillSet.h"
#include "shell/LoadInterfaceHooks.h"
#include "shell/Player.h"
#include "shell/QuickSlotAction.h"
#include "spells/HoldSpells.h"
#include "spells/MagicSemantic.h"
#include "spells/TransformationSpells.h"
#include "world/RegionSet.h"

namespace {

constexpr int32_t kShapeEnergySlot = 5;
constexpr int32_t kShapePictureCount = 4;

// The shape of a quick-slot action: the next Shapeshift takes the class;
// the shapes page closes and the skill arms the spell.
bool TakeShape(const char* className, int32_t firstPicture)
{
    CSkill* skill = g_SkillSet ? g_SkillSet->FindLearntSkill(kSkillShapeshift) : nullptr;
    if (!skill)
        return false;
    if (g_Player)
        g_Player->m_spellParameter = g_AgentManager ? g_AgentManager->FindClass(className) : -1;
    if (g_SkillBar)
        g_SkillBar->SetPageValue(kShapePage, 0);
    skill->Use();
    int32_t pictures[kShapePictureCount];
    for (int32_t i = 0; i < kShapePictureCount; ++i)
        pictures[i] = firstPicture + i;
    g_LoadInterfaceHooks.setEnergySlotIcon(kShapeEnergySlot, pictures, kShapePictureCount);
    return true;
}

// A member standing in a portal's region comes out of the linked one.
void EnterPortal(CPartyMember& member)
{
    CRegionSet* regions = g_MagicSemantic ? g_MagicSemantic->TeleportRegions() : nullptr;
    if (!regions || !member.m_magic)
        return;
    // Regions of several portals may overlap: the first that is linked.
    for (int32_t region = regions->FindRegionAt(member.TrueX(), member.TrueY(), member.CurrentMap, 0); region >= 0;
         region = regions->FindRegionAt(member.TrueX(), member.TrueY(), member.CurrentMap, region + 1)) {
        int32_t x = 0, y = 0, key = 0, map = 0;
        if (!g_MagicSemantic->FindLinkedPortal(region, &x, &y, &key, &map))
            continue;
        CCastTarget target;
        target.flags = kCastTargetPoint;
        target.x = x;
        target.y = y;
        target.value = map;
        target.agent = key;
        member.m_magic->CastSpell(kVanishType, &target, -1, 0);
        return;
    }
}

} // namespace

void InstallTransformationWiring()
{
    g_ObjectUseHooks.castTransformation = [](int32_t agent, int32_t classIndex, int32_t level) {
        CastTransformationOn(agent, classIndex, level);
    };
    g_QuickSlotHooks.shapeshift = TakeShape;
    g_PartyMovementHooks.portal = EnterPortal;
}
