// Reading and writing the item-statistics text.
#include "objects/ItemStatisticText.h"
#include "objects/GeneratedItems.h"
#include "objects/ItemStatisticTable.h"
#include "objects/ParseMessageLog.h"

#include <iterator>
#include <string>

namespace {

// Maps each word of the text to the token code that the parsers below compare against. The writers
// emit mixed case such as "MinStrength", so reading their output back relies on the scanner
// ignoring case. A new numeric property needs an entry here, one in kStatisticKeywords or
// kModifierKeywords, and one in the name table of the matching WriteText; without the last, its
// value does not reach the written text.
const TScanKeyword kKeywords[] = {
    {"end", kIsEnd}, {"type", kIsType}, {"cast", kIsCast}, {"name", kIsName}, {"begin", kIsBegin},
    {"charm", kIsCharm}, {"using", kIsUsing}, {"after", kIsAfter}, {"level", kIsLevel},
    {"spells", kIsSpells}, {"skill", kIsSkill}, {"skills", kIsSkills}, {"enemies", kIsEnemies},
    {"uponhit", kIsUponHit}, {"protect", kIsProtect}, {"attacking", kIsAttacking},
    {"modifier", kIsModifier}, {"numdice", kIsNumDice}, {"dicetype", kIsDiceType},
    {"diceadd", kIsDiceAdd}, {"armorclass", kIsArmorClass}, {"charmquality", kIsCharmQuality},
    {"maxshape", kIsMaxShape}, {"currentshape", kIsCurrentShape}, {"shapedamage", kIsShapeDamage},
    {"allowdefense", kIsAllowDefense}, {"allowoffense", kIsAllowOffense},
    {"forbiddefense", kIsForbidDefense}, {"forbidoffense", kIsForbidOffense},
    {"minstrength", kIsMinStrength}, {"mindexterity", kIsMinDexterity},
    {"minintelligence", kIsMinIntelligence}, {"minperception", kIsMinPerception},
    {"minstamina", kIsMinStamina}, {"changestrength", kIsChangeStrength},
    {"changedexterity", kIsChangeDexterity}, {"changeintelligence", kIsChangeIntelligence},
    {"changeperception", kIsChangePerception}, {"changestamina", kIsChangeStamina},
    {"enemy", kIsEnemy}, {"handicap", kIsHandicap}, {"item", kIsItem}, {"defense", kIsDefense},
    {"offense", kIsOffense}, {"visuals", kIsVisuals}, {"allow", kIsAllow}, {"slot", kIsSlot},
    {"helmet", kIsHelmet}, {"necklace", kIsNecklace}, {"armor", kIsArmor}, {"weapon", kIsWeapon},
    {"shield", kIsShield}, {"ring", kIsRing}, {"leg", kIsLeg}, {"boots", kIsBoots}, {"belt", kIsBelt},
    {"gloves", kIsGloves}, {"onehanded", kIsOneHanded}, {"twohanded", kIsTwoHanded}, {"bow", kIsBow},
    {"picture", kIsPicture}, {"require", kIsRequire}, {"visualeffect", kIsVisualEffect},
    {"hitpoints", kIsHitPoints}, {"magicpoints", kIsMagicPoints}, {"offensevalue", kIsOffenseValue},
    {"defensevalue", kIsDefenseValue}, {"sight", kIsSight}, {"hearing", kIsHearing},
    {"resistlightning", kIsResistLightning}, {"resistpoison", kIsResistPoison},
    {"resistfire", kIsResistFire}, {"resistspiritual", kIsResistSpiritual},
    {"identificationlevel", kIsIdentificationLevel}, {"speed", kIsSpeed}, {"itemlevel", kIsItemLevel},
    {"common", kIsCommon}, {"special", kIsSpecial}, {"rare", kIsRare}, {"artefact", kIsArtefact},
    {"canremove", kIsCanRemove}, {"charmlevel", kIsCharmLevel},
};
// A deliberate tripwire: adding or removing a keyword fails to compile until this count is changed
// with it.
static_assert(std::size(kKeywords) == 82);

// Only logs; it neither throws nor stops the scan, so the caller has to return false itself. The
// line is the scanner's current one, after the offending token has been read.
void Error(const ItemStatisticScanner& scanner, const char* text)
{
    AddParseMessage(text, 1, scanner.Line());
}

// Logs with 0 where Error passes 1. Callers of this one carry on parsing afterwards.
void Warn(const ItemStatisticScanner& scanner, const char* text)
{
    AddParseMessage(text, 0, scanner.Line());
}

// Reads the next token; false with the message when it is not `code`.
bool Expect(ItemStatisticScanner& scanner, int32_t code, const char* message)
{
    // The token is consumed even when it does not match: nothing is pushed back, so a caller
    // cannot try another keyword on it after a failure.
    scanner.GetToken();
    if (scanner.Token() == code)
        return true;
    Error(scanner, message);
    return false;
}

// Leaves `out` untouched when the next token is not a string.
bool ExpectString(ItemStatisticScanner& scanner, std::string& out)
{
    if (!Expect(scanner, kIsTokString, "Expected a string"))
        return false;
    out = scanner.StringValue();
    return true;
}

// The named entry of a list; false with `unknown` when it is missing.
bool ExpectListName(ItemStatisticScanner& scanner, const CItemStatList& list, const char* unknown, int32_t& out)
{
    std::string name;
    if (!ExpectString(scanner, name))
        return false;
    // `out` is overwritten even on failure, with a negative index. A modifier that failed on an
    // unknown visual effect is kept by ParseModifierBlock, and WriteVisualEffect then leaves that
    // negative index out.
    out = FindNameIndex(list, name.c_str());
    if (out >= 0)
        return true;
    Error(scanner, unknown);
    return false;
}

// The obsolete perception entries: their value is skipped.
void SkipObsolete(ItemStatisticScanner& scanner, int32_t code)
{
    // Drops exactly one token, the value: for "MinPerception 12" the 12 is swallowed here, so the
    // caller's loop goes on at the next keyword instead of failing on a stray number.
    scanner.GetToken();
    Warn(scanner, code == kIsMinPerception ? "Obsolete property 'MinPerception' found, ignoring"
                                           : "Obsolete property 'ChangePerception' found, ignoring");
}

// Ties a keyword to the CItemStatistic field that its number goes into. The flag is passed on as
// the first argument of ReadInteger.
struct StatisticKeyword {
    int32_t code;
    int32_t CItemStatistic::*field;
    bool negative;
};

// Properties of an item that are a keyword followed by one number; CItemPrototype::Parse searches
// this table before its switch. Defense and offense are missing because they take no number and
// are handled in the switch, and the perception entries because they are obsolete.
const StatisticKeyword kStatisticKeywords[] = {
    {kIsNumDice, &CItemStatistic::numDice, false},
    {kIsDiceType, &CItemStatistic::diceType, false},
    {kIsDiceAdd, &CItemStatistic::diceAdd, false},
    {kIsArmorClass, &CItemStatistic::armorClass, false},
    {kIsCharmQuality, &CItemStatistic::charmQuality, false},
    {kIsMaxShape, &CItemStatistic::maxShape, false},
    {kIsCurrentShape, &CItemStatistic::currentShape, false},
    {kIsShapeDamage, &CItemStatistic::shapeDamage, false},
    {kIsHitPoints, &CItemStatistic::hitPoints, false},
    {kIsMagicPoints, &CItemStatistic::magicPoints, false},
    {kIsOffenseValue, &CItemStatistic::offenseValue, false},
    {kIsDefenseValue, &CItemStatistic::defenseValue, false},
    {kIsSight, &CItemStatistic::sight, false},
    {kIsHearing, &CItemStatistic::hearing, false},
    {kIsResistLightning, &CItemStatistic::resistLightning, false},
    {kIsResistPoison, &CItemStatistic::resistPoison, false},
    {kIsResistFire, &CItemStatistic::resistFire, false},
    {kIsResistSpiritual, &CItemStatistic::resistSpiritual, false},
    {kIsIdentificationLevel, &CItemStatistic::identificationLevel, false},
    {kIsSpeed, &CItemStatistic::speed, false},
    {kIsItemLevel, &CItemStatistic::itemLevel, false},
    {kIsMinStrength, &CItemStatistic::minStrength, false},
    {kIsMinDexterity, &CItemStatistic::minDexterity, false},
    {kIsMinIntelligence, &CItemStatistic::minIntelligence, false},
    {kIsMinStamina, &CItemStatistic::minStamina, false},
    {kIsChangeStrength, &CItemStatistic::changeStrength, true},
    {kIsChangeDexterity, &CItemStatistic::changeDexterity, true},
    {kIsChangeIntelligence, &CItemStatistic::changeIntelligence, true},
    {kIsChangeStamina, &CItemStatistic::changeStamina, false},
};

// Keyword of each modifier value; 0 for the allow/forbid values 8 and 9.
const int32_t kModifierKeywords[kModifierValueCount] = {
    kIsNumDice, kIsDiceType, kIsDiceAdd, kIsArmorClass, kIsCharmQuality, kIsMaxShape, kIsCurrentShape,
    kIsShapeDamage, 0, 0, kIsMinStrength, kIsMinDexterity, kIsMinIntelligence, kIsMinStamina,
    kIsChangeStrength, kIsChangeDexterity, kIsChangeIntelligence, kIsChangeStamina, kIsHitPoints,
    kIsMagicPoints, kIsOffenseValue, kIsDefenseValue, kIsSight, kIsHearing, kIsResistLightning,
    kIsResistPoison, kIsResistFire, kIsResistSpiritual, kIsIdentificationLevel, kIsSpeed,
};

// Runs parallel to kSlotKeywords: the position in both arrays is the slot number kept in the
// prototype. "slot ring" matches position 5, so slot becomes 5 and is written back as "Slot Ring".
// Reordering one array without the other would move items to other slots on a round trip.
const char* const kSlotWords[] = {"Helmet", "Necklace", "Weapon", "Armor", "Leg",
                                  "Ring",   "Boots",    "Shield", "Belt",  "Gloves"};
const int32_t kSlotKeywords[] = {kIsHelmet, kIsNecklace, kIsWeapon, kIsArmor, kIsLeg,
                                 kIsRing,   kIsBoots,    kIsShield, kIsBelt,  kIsGloves};

// The text in double quotes, each quote in it doubled.
void WriteQuoted(FILE* file, const std::string& text)
{
    std::fputc('"', file);
    for (char c : text) {
        // An undoubled quote inside a name would look like the end of the string to a reader; the
        // name 6" nail is written as "6"" nail".
        if (c == '"')
            std::fputc('"', file);
        std::fputc(c, file);
    }
    std::fputc('"', file);
}

// Writes the form that ReadListSection expects, with the keyword after both "begin" and "end".
// Entries go out in list order, which keeps their indices the same when the text is read back.
void WriteListSection(FILE* file, const char* keyword, const CItemStatList& list)
{
    std::fprintf(file, "begin %s\n", keyword);
    for (int32_t i = 0; i < list.Count(); ++i) {
        std::fputc('\t', file);
        WriteQuoted(file, list.GetEntry(i));
        std::fputc('\n', file);
    }
    std::fprintf(file, "end %s\n\n", keyword);
}

// Reads "begin <keyword>", any number of strings, then "end <keyword>"; an empty section is valid.
// After an error the entries read so far stay in the list.
bool ReadListSection(ItemStatisticScanner& scanner, int32_t keyword, const char* expected, CItemStatList& list)
{
    // The names replace those of an earlier Read, while charms and prototypes are appended.
    // Enemies, skills and visual effects are stored as positions in these lists, so prototypes
    // from an earlier text then count into the new lists.
    list.Clear();
    if (!Expect(scanner, kIsBegin, "Expected 'begin'") || !Expect(scanner, keyword, expected))
        return false;
    for (;;) {
        scanner.GetToken();
        if (scanner.Token() == kIsTokString) {
            list.Add(scanner.StringValue());
        } else if (scanner.Token() == kIsEnd) {
            return Expect(scanner, keyword, expected);
        } else {
            Error(scanner, "Expected a string");
            return false;
        }
    }
}

// An index outside the list stands for no effect and writes nothing, so callers may pass the field
// unchecked.
void WriteVisualEffect(FILE* file, const char* indent, int32_t effect)
{
    if (effect < 0 || effect >= VisualEffectNames().Count())
        return;
    std::fprintf(file, "%sVisualEffect ", indent);
    WriteQuoted(file, VisualEffectNames().GetEntry(effect));
    std::fputc('\n', file);
}

} // namespace

// Built on the first call and shared by later ones. The table is given a pointer to kKeywords,
// which has static storage and so outlives every use.
const TScanKeywordTable& ItemStatisticKeywords()
{
    static const TScanKeywordTable table(kKeywords, int(std::size(kKeywords)), 22);
    return table;
}

// ---- Reading

bool CharmRef::Parse(ItemStatisticScanner& scanner)
{
    std::string name;
    if (!ExpectString(scanner, name))
        return false;
    // Looks only among charms already in the list, which is why Read takes charm blocks before
    // items. The result is a pointer to the shared charm, not a copy.
    charm = FindCharm(CharmList(), name.c_str());
    if (!charm) {
        Error(scanner, "Unknown charm");
        return false;
    }
    level = 0;
    canRemove = 0;
    // The two options may come in either order or be absent, in which case the zeros set above
    // stand. The end shows only when some other token turns up; that token belongs to the
    // enclosing item or modifier and is pushed back for its loop.
    for (;;) {
        scanner.GetToken();
        if (scanner.Token() == kIsCharmLevel) {
            if (!scanner.ReadInteger(false, level))
                return false;
        } else if (scanner.Token() == kIsCanRemove) {
            canRemove = 1;
        } else {
            scanner.UngetToken();
            return true;
        }
    }
}

// Expects "begin charm" to be consumed already. The name must come first; the other entries may
// follow in any order, and a repeated type, picture or moment of use overwrites the earlier one,
// while spells and allowed items add up.
bool CItemCharm::Parse(ItemStatisticScanner& scanner)
{
    if (!Expect(scanner, kIsName, "Expected 'name'") || !ExpectString(scanner, name))
        return false;
    for (;;) {
        scanner.GetToken();
        const int32_t token = scanner.Token();
        if (token == kIsTokString) {
            // spellNames and spellTypes grow together, so entry i of one belongs to entry i of the
            // other. WriteText writes the names only, and the types are worked out again here on
            // reading.
            spellNames.Add(scanner.StringValue());
            spellTypes.push_back(SpellNameToIndex(scanner.StringValue()));
        } else if (token == kIsType) {
            scanner.GetToken();
            if (scanner.Token() == kIsProtect) {
                kind = kCharmProtect;
            } else if (scanner.Token() == kIsCast) {
                kind = kCharmCast;
            } else {
                Error(scanner, "Expected 'protect' or 'cast'");
                return false;
            }
        } else if (token == kIsUsing || token == kIsAttacking || token == kIsAfter || token == kIsUponHit) {
            when = token == kIsUsing ? kCharmUsing
                 : token == kIsAttacking ? kCharmAttacking
                 : token == kIsAfter ? kCharmAfter
                 : kCharmUponHit;
        } else if (token == kIsLevel) {
            Warn(scanner, "Levels in a charm are obsolete");
            // The number is still read and checked, otherwise it would come up as the next token
            // and end the charm with an error.
            int32_t ignored = 0;
            if (!scanner.ReadInteger(false, ignored))
                return false;
        } else if (token == kIsAllow) {
            std::string item;
            if (!ExpectString(scanner, item))
                return false;
            allowedItems.Add(item.c_str());
        } else if (token == kIsPicture) {
            if (!scanner.ReadInteger(true, picture))
                return false;
        } else if (token == kIsEnd || (token == kIsTokNone && scanner.AtEnd())) {
            return token != kIsEnd || Expect(scanner, kIsCharm, "Expected 'charm'");
        } else {
            Error(scanner, "Expected a charm keyword");
            return false;
        }
    }
}

// Reads the body after "begin modifier" up to and including "end modifier". Entries may come in
// any order; for a repeated value the last one counts, and charms accumulate.
bool CItemModifier::Parse(ItemStatisticScanner& scanner)
{
    for (;;) {
        scanner.GetToken();
        const int32_t token = scanner.Token();
        int value = -1;
        // The position of the keyword in kModifierKeywords is also the index into `values`, so
        // that table must keep the order of the modifier value constants. For example "armorclass
        // 4" matches position 3 and sets values[3] to 4.
        for (int i = 0; i < kModifierValueCount && value < 0; ++i)
            if (kModifierKeywords[i] == token)
                value = i;
        if (value >= 0) {
            if (!scanner.ReadInteger(true, values[value]))
                return false;
        } else if (token == kIsAllowDefense || token == kIsForbidDefense) {
            // Allow and forbid share one value, so a later "forbiddefense" replaces an earlier
            // "allowdefense".
            values[kModDefense] = token == kIsAllowDefense ? kModAllow : kModForbid;
        } else if (token == kIsAllowOffense || token == kIsForbidOffense) {
            values[kModOffense] = token == kIsAllowOffense ? kModAllow : kModForbid;
        } else if (token == kIsMinPerception || token == kIsChangePerception) {
            SkipObsolete(scanner, token);
        } else if (token == kIsCharm) {
            // A reference to a missing charm is only dropped.
            CharmRef ref;
            // Unlike in an item, a failed reference does not end the body. The name has been
            // consumed by then, so the loop goes on with the token after it.
            if (ref.Parse(scanner))
                charms.push_back(ref);
        } else if (token == kIsVisualEffect) {
            if (!ExpectListName(scanner, VisualEffectNames(), "Unknown visualeffect", visualEffect))
                return false;
        } else if (token == kIsEnd) {
            return Expect(scanner, kIsModifier, "Expected 'modifier'");
        } else {
            Error(scanner, "Expected a modifier keyword");
            return false;
        }
    }
}

namespace {

// "<list name> begin modifier <body> end <block>", after the block's keyword.
// The body's own result is not looked at: the block goes on to its end.
bool ParseModifierBlock(ItemStatisticScanner& scanner, CItemModifier& modifier, int32_t block,
                        const char* blockExpected)
{
    if (!Expect(scanner, kIsBegin, "Expected 'begin'") || !Expect(scanner, kIsModifier, "Expected 'modifier'"))
        return false;
    // Wherever the body stopped, the block is accepted only if "end" and the block's keyword come
    // next. Values read before an error in the body stay in the modifier.
    modifier.Parse(scanner);
    return Expect(scanner, kIsEnd, "Expected 'end'") && Expect(scanner, block, blockExpected);
}

} // namespace

// The caller has consumed "begin handicap"; what follows is: enemy "Orc" begin modifier ... end
// modifier end handicap. The enemy is kept as an index into EnemyNames, and an unknown one fails
// the whole item.
bool ItemHandicap::Parse(ItemStatisticScanner& scanner)
{
    return Expect(scanner, kIsEnemy, "Expected 'enemy'") &&
           ExpectListName(scanner, EnemyNames(), "Unknown enemy", enemy) &&
           ParseModifierBlock(scanner, modifier, kIsHandicap, "Expected 'handicap'");
}

// The word "skill" occurs twice in a row in the text: CItemPrototype::Parse consumes the one that
// opens the block, and this reads the second, which introduces the skill's name.
bool ItemSkillBonus::Parse(ItemStatisticScanner& scanner)
{
    return Expect(scanner, kIsSkill, "Expected 'skill'") &&
           ExpectListName(scanner, SkillNames(), "Unknown skill", skill) &&
           ParseModifierBlock(scanner, modifier, kIsSkill, "Expected 'skill'");
}

// Reads an item after "begin item" up to and including "end item". The name must be first. Any
// false result makes Read delete the whole prototype, so partly filled fields need no undoing.
bool CItemPrototype::Parse(ItemStatisticScanner& scanner)
{
    if (!Expect(scanner, kIsName, "Expected 'name'") || !ExpectString(scanner, name))
        return false;
    for (;;) {
        scanner.GetToken();
        const int32_t token = scanner.Token();
        const StatisticKeyword* value = nullptr;
        for (const StatisticKeyword& keyword : kStatisticKeywords)
            if (keyword.code == token)
                value = &keyword;
        if (value) {
            // The member pointer selects the field, so one line serves the whole table: "NumDice
            // 2" sets statistic.numDice to 2. A repeated keyword overwrites the value.
            if (!scanner.ReadInteger(value->negative, statistic.*value->field))
                return false;
            continue;
        }
        int slotWord = -1;
        switch (token) {
        case kIsDefense:
            statistic.defense = 1;
            break;
        case kIsOffense:
            statistic.offense = 1;
            break;
        case kIsMinPerception:
        case kIsChangePerception:
            SkipObsolete(scanner, token);
            break;
        // The canremove option decides which of the two charm lists the reference joins. An
        // unknown charm fails the item here, whereas a modifier only drops it.
        case kIsCharm: {
            CharmRef ref;
            if (!ref.Parse(scanner))
                return false;
            (ref.canRemove ? statistic.removableCharms : statistic.permanentCharms).push_back(ref);
            break;
        }
        case kIsVisualEffect:
            if (!ExpectListName(scanner, VisualEffectNames(), "Unknown visualeffect", visualEffect))
                return false;
            break;
        case kIsSlot:
            scanner.GetToken();
            // The position found is the slot number itself; -1 remains when the token is no slot
            // word.
            for (int i = 0; i < int(std::size(kSlotKeywords)); ++i)
                if (kSlotKeywords[i] == scanner.Token())
                    slotWord = i;
            if (slotWord < 0) {
                Error(scanner, "Unknown slottype");
                return false;
            }
            slot = slotWord;
            break;
        case kIsOneHanded:
        case kIsTwoHanded:
            twoHanded = token == kIsTwoHanded;
            break;
        case kIsBow:
            bow = 1;
            break;
        case kIsPicture:
            if (!scanner.ReadInteger(false, picture))
                return false;
            break;
        case kIsCommon:
        case kIsSpecial:
        case kIsRare:
        case kIsArtefact:
            // Needs the codes of common, special, rare and artefact to be consecutive in that
            // order, matching the rarity constants and kRarities in WriteText: "rare" lies two
            // after "common", gives 2 and is written back as "Rare".
            rarity = token - kIsCommon;
            break;
        case kIsRequire: {
            std::string skill;
            if (!Expect(scanner, kIsSkill, "Expected 'skill'") || !ExpectString(scanner, skill))
                return false;
            // Looks the name up directly rather than through ExpectListName, which would log an
            // error: an unknown required skill costs only the requirement, and the item stays.
            const int32_t index = FindNameIndex(SkillNames(), skill.c_str());
            if (index < 0)
                Warn(scanner, "Unknown skill in requirement; requirement has been deleted");
            else
                requiredSkills.push_back(index);
            break;
        }
        case kIsBegin:
            scanner.GetToken();
            if (scanner.Token() == kIsHandicap) {
                // Held by unique_ptr, so a block that fails to parse is freed on the early return
                // and never reaches the list.
                auto handicap = std::make_unique<ItemHandicap>();
                if (!handicap->Parse(scanner))
                    return false;
                handicaps.push_back(std::move(handicap));
            } else if (scanner.Token() == kIsSkill) {
                auto bonus = std::make_unique<ItemSkillBonus>();
                if (!bonus->Parse(scanner))
                    return false;
                skillBonuses.push_back(std::move(bonus));
            } else {
                Error(scanner, "Expected 'skill' or 'handicap'");
                return false;
            }
            break;
        case kIsEnd:
            return Expect(scanner, kIsItem, "Expected 'item'");
        default:
            Error(scanner, "Expected an item keyword");
            return false;
        }
    }
}

// Takes the sections in the fixed order that WriteText produces. Items refer to names and charms
// that must already be loaded. A failure does not roll back: lists, charms and prototypes finished
// before the error stay.
bool CItemStatisticTable::Read(ItemStatisticScanner& scanner)
{
    // The keywords have to be set before the first token is fetched, since each section is
    // recognised by its token code.
    scanner.SetCommentStyle(0);
    scanner.SetKeywords(ItemStatisticKeywords());
    if (!ReadListSection(scanner, kIsEnemies, "Expected 'enemies'", EnemyNames()) ||
        !ReadListSection(scanner, kIsSpells, "Expected 'spells'", SpellNames()) ||
        !ReadListSection(scanner, kIsSkills, "Expected 'skills'", SkillNames()) ||
        !ReadListSection(scanner, kIsVisuals, "Expected 'visuals'", VisualEffectNames()))
        return false;

    // Charms first, then the items; any other block ends the text.
    if (!Expect(scanner, kIsBegin, "Expected 'begin'"))
        return false;
    // On entry to each round "begin" has been consumed, so the next token tells the kind of block.
    // Leaving on "item" puts the scanner at the start of the first item's body, where the second
    // loop begins.
    for (;;) {
        scanner.GetToken();
        if (scanner.Token() == kIsItem)
            break;
        if (scanner.Token() != kIsCharm)
            return true;
        auto* charm = new CItemCharm;
        if (!charm->Parse(scanner)) {
            delete charm;
            return false;
        }
        // From here the charm belongs to the list; until then a failure has to delete it. It must
        // be in the list before items are parsed, as CharmRef::Parse searches there.
        CharmList().push_back(charm);
        if (!Expect(scanner, kIsBegin, "Expected 'begin'"))
            return false;
    }
    for (;;) {
        auto* prototype = new CItemPrototype;
        if (!prototype->Parse(scanner)) {
            delete prototype;
            return false;
        }
        // Hands the prototype to the table, so the error returns further down must not delete it.
        AddPrototype(prototype);
        scanner.GetToken();
        if (scanner.Token() == kIsTokNone && scanner.AtEnd())
            return true;
        // Only another item may follow an item; a charm block at this point is an error.
        if (scanner.Token() == kIsBegin) {
            scanner.GetToken();
            if (scanner.Token() == kIsItem)
                continue;
            // A last "begin" with nothing after it also counts as a proper end of the text.
            if (scanner.Token() == kIsTokNone && scanner.AtEnd())
                return true;
        }
        Error(scanner, "Expected 'begin'");
        return false;
    }
}

// ---- Writing

void CharmRef::WriteText(FILE* file, const char* indent) const
{
    std::fprintf(file, "%scharm ", indent);
    WriteQuoted(file, charm ? charm->name : std::string());
    // Zero level and an unset flag are left out because CharmRef::Parse starts from those values.
    // A full line looks like: charm "Fire" charmlevel 3 canremove.
    if (level)
        std::fprintf(file, " charmlevel %d", int(level));
    if (canRemove)
        std::fputs(" canremove", file);
    std::fputc('\n', file);
}

void CItemCharm::WriteText(FILE* file) const
{
    // Indexed by `when`, so the order must follow the values of kCharmUsing, kCharmAttacking,
    // kCharmAfter and kCharmUponHit.
    static const char* const kWhen[] = {"using", "attacking", "after", "uponhit"};
    std::fputs("begin charm\n\tname ", file);
    WriteQuoted(file, name);
    std::fputc('\n', file);
    // For a charm -1 means no picture and 0 is written; for an item 0 is the value left out.
    if (picture != -1)
        std::fprintf(file, "\tpicture %d\n", int(picture));
    std::fprintf(file, "\ttype %s\n", kind == kCharmCast ? "cast" : "protect");
    if (when >= 0 && when < int32_t(std::size(kWhen)))
        std::fprintf(file, "\t%s\n", kWhen[when]);
    for (int32_t i = 0; i < spellNames.Count(); ++i) {
        std::fputc('\t', file);
        WriteQuoted(file, spellNames.GetEntry(i));
        std::fputc('\n', file);
    }
    for (int32_t i = 0; i < allowedItems.Count(); ++i) {
        std::fputs("\tallow ", file);
        WriteQuoted(file, allowedItems.GetEntry(i));
        std::fputc('\n', file);
    }
    std::fputs("end charm\n\n", file);
}

void CItemModifier::WriteText(FILE* file) const
{
    // Parallel to kModifierKeywords and indexed by the modifier value. The two null entries are
    // the defense and offense values, which the loop writes through its own branch, so a null
    // never reaches the %s.
    static const char* const kNames[kModifierValueCount] = {
        "numdice", "dicetype", "diceadd", "armorclass", "charmquality", "maxshape", "currentshape",
        "shapedamage", nullptr, nullptr, "MinStrength", "MinDexterity", "MinIntelligence", "MinStamina",
        "ChangeStrength", "ChangeDexterity", "ChangeIntelligence", "ChangeStamina", "HitPoints",
        "MagicPoints", "OffenseValue", "DefenseValue", "Sight", "Hearing", "ResistLightning",
        "ResistPoison", "ResistFire", "ResistSpiritual", "IdentificationLevel", "Speed",
    };
    std::fputs("\t\tbegin modifier\n", file);
    for (int i = 0; i < kModifierValueCount; ++i) {
        // Zero counts as not set, so an explicit 0 in a text that was read does not appear when it
        // is written again.
        if (!values[i])
            continue;
        if (i == kModDefense || i == kModOffense) {
            // Anything non-zero other than kModForbid is written as allow.
            const char* verb = values[i] == kModForbid ? "forbid" : "allow";
            std::fprintf(file, "\t\t\t%s%s\n", verb, i == kModDefense ? "defense" : "offense");
        } else {
            std::fprintf(file, "\t\t\t%s %d\n", kNames[i], int(values[i]));
        }
    }
    WriteVisualEffect(file, "\t\t\t", visualEffect);
    for (const CharmRef& ref : charms)
        ref.WriteText(file, "\t\t\t");
    std::fputs("\t\tend modifier\n", file);
}

void ItemHandicap::WriteText(FILE* file) const
{
    std::fputs("\tbegin handicap\n\tenemy ", file);
    // The range check keeps GetEntry within the list, since the index may be unset or belong to a
    // list that has since been replaced.
    WriteQuoted(file, enemy >= 0 && enemy < EnemyNames().Count() ? EnemyNames().GetEntry(enemy) : "");
    std::fputc('\n', file);
    modifier.WriteText(file);
    std::fputs("\tend handicap\n", file);
}

void ItemSkillBonus::WriteText(FILE* file) const
{
    std::fputs("\tbegin skill\n\tskill ", file);
    WriteQuoted(file, skill >= 0 && skill < SkillNames().Count() ? SkillNames().GetEntry(skill) : "");
    std::fputc('\n', file);
    modifier.WriteText(file);
    std::fputs("\tend skill\n", file);
}

void CItemPrototype::WriteText(FILE* file) const
{
    struct ValueEntry {
        const char* name;
        int32_t CItemStatistic::*field;
    };
    // The fields written for an item, in output order. It must cover every field of
    // kStatisticKeywords, plus defense and offense, whose entries the loop recognises by their
    // member pointer and writes without a number.
    static const ValueEntry kValues[] = {
        {"NumDice", &CItemStatistic::numDice},
        {"DiceType", &CItemStatistic::diceType},
        {"DiceAdd", &CItemStatistic::diceAdd},
        {"ArmorClass", &CItemStatistic::armorClass},
        {"CharmQuality", &CItemStatistic::charmQuality},
        {"MaxShape", &CItemStatistic::maxShape},
        {"CurrentShape", &CItemStatistic::currentShape},
        {"ShapeDamage", &CItemStatistic::shapeDamage},
        {"Defense", &CItemStatistic::defense},
        {"Offense", &CItemStatistic::offense},
        {"MinStrength", &CItemStatistic::minStrength},
        {"MinDexterity", &CItemStatistic::minDexterity},
        {"MinIntelligence", &CItemStatistic::minIntelligence},
        {"MinStamina", &CItemStatistic::minStamina},
        {"ChangeStrength", &CItemStatistic::changeStrength},
        {"ChangeDexterity", &CItemStatistic::changeDexterity},
        {"ChangeIntelligence", &CItemStatistic::changeIntelligence},
        {"ChangeStamina", &CItemStatistic::changeStamina},
        {"HitPoints", &CItemStatistic::hitPoints},
        {"Magicpoints", &CItemStatistic::magicPoints},
        {"OffenseValue", &CItemStatistic::offenseValue},
        {"DefenseValue", &CItemStatistic::defenseValue},
        {"Sight", &CItemStatistic::sight},
        {"Hearing", &CItemStatistic::hearing},
        {"ResistLightning", &CItemStatistic::resistLightning},
        {"ResistPoison", &CItemStatistic::resistPoison},
        {"ResistFire", &CItemStatistic::resistFire},
        {"ResistSpiritual", &CItemStatistic::resistSpiritual},
        {"IdentificationLevel", &CItemStatistic::identificationLevel},
        {"Speed", &CItemStatistic::speed},
        {"ItemLevel", &CItemStatistic::itemLevel},
    };
    // Indexed by rarity. Common has no word and is excluded by the range check below, so its null
    // entry is not printed.
    static const char* const kRarities[] = {nullptr, "Special", "Rare", "Artefact"};

    std::fputs("begin item\n\tname ", file);
    WriteQuoted(file, name);
    std::fputc('\n', file);
    for (const ValueEntry& entry : kValues) {
        const int32_t value = statistic.*entry.field;
        if (!value)
            continue;
        // The defence and offence entries take no number.
        if (entry.field == &CItemStatistic::defense || entry.field == &CItemStatistic::offense)
            std::fprintf(file, "\t%s\n", entry.name);
        else
            std::fprintf(file, "\t%s %d\n", entry.name, int(value));
    }
    if (rarity >= kRaritySpecial && rarity <= kRarityArtefact)
        std::fprintf(file, "\t%s\n", kRarities[rarity]);
    // Removable charms too, so that the text reads back whole.
    for (const CharmRef& ref : statistic.permanentCharms)
        ref.WriteText(file, "\t");
    // Works on a copy, so the prototype is not changed. The flag is forced on because Parse sorts
    // by it: without "canremove" the charm would come back as a permanent one.
    for (CharmRef ref : statistic.removableCharms) {
        ref.canRemove = 1;
        ref.WriteText(file, "\t");
    }
    for (const auto& handicap : handicaps)
        handicap->WriteText(file);
    for (const auto& bonus : skillBonuses)
        bonus->WriteText(file);
    for (int32_t skill : requiredSkills) {
        // An index with no name in the current list cannot be expressed in the text, so that
        // requirement is dropped from the output.
        if (skill < 0 || skill >= SkillNames().Count())
            continue;
        std::fputs("\trequire skill ", file);
        WriteQuoted(file, SkillNames().GetEntry(skill));
        std::fputc('\n', file);
    }
    WriteVisualEffect(file, "\t", visualEffect);
    // The weapon slot is not written, so reading back relies on a new prototype starting with
    // kSlotWeapon.
    if (slot != kSlotWeapon && slot >= 0 && slot < int32_t(std::size(kSlotWords)))
        std::fprintf(file, "\tSlot %s\n", kSlotWords[slot]);
    if (twoHanded)
        std::fputs("\tTwoHanded\n", file);
    if (bow)
        std::fputs("\tBow\n", file);
    if (picture)
        std::fprintf(file, "\tPicture %d\n", int(picture));
    std::fputs("end item\n\n", file);
}

// The order is what Read requires: the four lists, then charms, then items. Prototypes go out in
// table order, so among several of one name the first stays first, and that is the one Find
// returns.
void CItemStatisticTable::WriteText(FILE* file) const
{
    WriteListSection(file, "enemies", EnemyNames());
    WriteListSection(file, "spells", SpellNames());
    WriteListSection(file, "skills", SkillNames());
    WriteListSection(file, "visuals", VisualEffectNames());
    for (const CItemCharm* charm : CharmList())
        charm->WriteText(file);
    for (const CItemPrototype* prototype : m_prototypes)
        prototype->WriteText(file);
}
