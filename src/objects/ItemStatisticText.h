// The keywords of the item-statistics text, codes 28 to 109 in table order.
#pragma once

#include "objects/ItemStatisticScanner.h"

#include <cstdint>

// The order is the contract: each name is one above the name before it, so kIsType is 29 and
// kIsCast 30. Adding, removing or moving a name renumbers those behind it, and the keyword table
// must change in step.
enum : int32_t {
    kIsEnd = kIsTokFirstKeyword,
    kIsType, kIsCast, kIsName, kIsBegin, kIsCharm, kIsUsing, kIsAfter, kIsLevel, kIsSpells,
    kIsSkill, kIsSkills, kIsEnemies, kIsUponHit, kIsProtect, kIsAttacking, kIsModifier,
    kIsNumDice, kIsDiceType, kIsDiceAdd, kIsArmorClass, kIsCharmQuality, kIsMaxShape,
    kIsCurrentShape, kIsShapeDamage, kIsAllowDefense, kIsAllowOffense, kIsForbidDefense,
    kIsForbidOffense, kIsMinStrength, kIsMinDexterity, kIsMinIntelligence, kIsMinPerception,
    kIsMinStamina, kIsChangeStrength, kIsChangeDexterity, kIsChangeIntelligence,
    kIsChangePerception, kIsChangeStamina, kIsEnemy, kIsHandicap, kIsItem, kIsDefense,
    kIsOffense, kIsVisuals, kIsAllow, kIsSlot, kIsHelmet, kIsNecklace, kIsArmor, kIsWeapon,
    kIsShield, kIsRing, kIsLeg, kIsBoots, kIsBelt, kIsGloves, kIsOneHanded, kIsTwoHanded,
    kIsBow, kIsPicture, kIsRequire, kIsVisualEffect, kIsHitPoints, kIsMagicPoints,
    kIsOffenseValue, kIsDefenseValue, kIsSight, kIsHearing, kIsResistLightning,
    kIsResistPoison, kIsResistFire, kIsResistSpiritual, kIsIdentificationLevel, kIsSpeed,
    kIsItemLevel, kIsCommon, kIsSpecial, kIsRare, kIsArtefact, kIsCanRemove, kIsCharmLevel,
};
// Eighty-two names counted up from 28 end at 28 + 81 = 109. This stops the build when the count or
// the scanner's first keyword code changes, but two names that trade places still pass.
static_assert(kIsCharmLevel == 109);

// The table the reader installs: grouped by length, handed over with the
// longest length 22.
const TScanKeywordTable& ItemStatisticKeywords();
