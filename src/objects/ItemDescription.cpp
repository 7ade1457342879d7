/*
 * Builds the text for one object in a caller's fixed buffer. BuildItemDescription checks the
 * object's type and runs a short-lived CItemDescriber, whose FindNames must come first because the
 * later steps use the names and statistic it stores. An object without a statistic takes the plain
 * path; one with a statistic must be identified before its header, durability, weight and full
 * lines appear. Formatted lines pass through FormatTextArgs into CDescription, which cuts at the
 * buffer's end. Describing is not read-only: it can mark an item identified, raise a story event
 * and start visible effects.
 */
#include "objects/ItemDescription.h"

#include "core/StoryEvents.h"
#include "core/TextUtils.h"
#include "core/Translator.h"
#include "objects/GeneratedItems.h"
#include "objects/Inventory.h"
#include "objects/InventoryManager.h"
#include "objects/ItemLinkManager.h"
#include "objects/ItemStatistic.h"
#include "objects/ItemStatisticTable.h"
#include "objects/ObjectManager.h"
#include "objects/ObjectUseServices.h"
#include "world/PropertyLists.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>

namespace {

constexpr int32_t kSkillIdentify = 41;
constexpr int32_t kSkillPoisonWeapon = 34;
constexpr size_t kLineSize = 1024;

// The formats in the code send these as one raw character after a carriage return. A value of 0
// would vanish, because FormatTextArgs appends each converted piece as a C string.
enum : int32_t {
    kColourName = 2,
    kColourGood = 4,
    kColourWarning = 14,
    kColourCombat = 19,
    kColourCharm = 24,
    kColourContents = 34,
    kColourPoison = 38,
};

// A shown value from the item file's numbers, held within the int32 range.
int32_t DescribedValue(int64_t value)
{
    // Clamping comes before the narrowing, so 3,000,000,000 shows as 2,147,483,647 instead of
    // turning negative.
    return int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// Indexed by the item's slot, 0 to 11; the entries add up to 100. FullLines checks the range
// before it reads here.
const int32_t kSlotHitChance[12] = {20, 0, 25, 0, 30, 0, 0, 10, 5, 5, 5, 0};

struct NamedText {
    const char* name;
    int32_t text;
};

// Keys are compared without regard to case; the numbers are ids in the game text group.
const NamedText kDamageTypeNames[] = {
    {"Backstab", 664},    {"Poison damage", 665}, {"Lightning damage", 666}, {"Fire damage", 667},
    {"Spiritual damage", 668}, {"Stun", 669},   {"Frost", 670},            {"Life drain", 671},
    {"Mana drain", 672},  {"Deathblow", 673},     {"Speed", 674},
};

struct WeaponText {
    int32_t spell;
    int32_t text;
};

// Charms on these spell numbers get a fixed text instead of name and level. The text id cannot be
// computed from the number, since the last two rows run backwards: 84 gives 644 and 83 gives 645.
const WeaponText kWeaponTexts[] = {{72, 636}, {73, 637}, {74, 638}, {75, 639}, {76, 640},
                                   {77, 641}, {78, 642}, {79, 643}, {84, 644}, {83, 645}};

// The value lines of a full description, in order: the field, the text for
// values of 0 or more and for negative ones, the colour.
struct ValueLine {
    // A pointer to member, so one loop can read a different statistic field for each row.
    int32_t CItemStatistic::*field;
    int32_t text;
    int32_t negativeText;
    int32_t colour;
};

// Kept apart from kValueLines because the comparison with the item's class is written between the
// two groups.
const ValueLine kChangeLines[] = {
    {&CItemStatistic::changeStrength, 406, 407, kColourCombat},
    {&CItemStatistic::changeDexterity, 408, 409, kColourCombat},
    {&CItemStatistic::changeIntelligence, 410, 411, kColourCombat},
    {&CItemStatistic::changeStamina, 412, 413, kColourCombat},
};

// Row order is display order. The row with text 426 also triggers the reading of the viewer's
// attributes in FullLines, so removing or renumbering it would make every requirement look unmet.
const ValueLine kValueLines[] = {
    {&CItemStatistic::offenseValue, 418, 419, kColourCombat},
    {&CItemStatistic::defenseValue, 420, 421, kColourCombat},
    {&CItemStatistic::hitPoints, 422, 423, kColourCombat},
    {&CItemStatistic::magicPoints, 424, 425, kColourCombat},
    {&CItemStatistic::resistFire, 426, 427, kColourGood},
    {&CItemStatistic::resistLightning, 428, 429, kColourGood},
    {&CItemStatistic::resistPoison, 430, 431, kColourGood},
    {&CItemStatistic::resistSpiritual, 432, 433, kColourGood},
    {&CItemStatistic::sight, 434, 435, kColourCombat},
    {&CItemStatistic::hearing, 436, 437, kColourCombat},
    {&CItemStatistic::speed, 438, 438, kColourCombat},
};

// Pairs a minimum in the item's statistic with the viewer attribute that has to reach it.
struct Requirement {
    int32_t CItemStatistic::*field;
    int32_t TViewerAttributes::*attribute;
    int32_t text;
};

const Requirement kRequirements[] = {
    {&CItemStatistic::minDexterity, &TViewerAttributes::dexterity, 46},
    {&CItemStatistic::minStrength, &TViewerAttributes::strength, 47},
    {&CItemStatistic::minIntelligence, &TViewerAttributes::intelligence, 48},
    {&CItemStatistic::minStamina, &TViewerAttributes::stamina, 49},
};

const char* GameText(int32_t id)
{
    return g_Translator.GetText(kTextGroupGame, id);
}

const char* FirstText(const TTextEntry* entry)
{
    // An empty first text still counts as a text here, while SecondText treats an empty one as
    // absent.
    return entry && entry->text ? entry->text : nullptr;
}

const char* SecondText(const TTextEntry* entry)
{
    return entry && entry->secondText && entry->secondText[0] ? entry->secondText : nullptr;
}

// A description under construction: every line goes through a work buffer
// and is appended while it fits.
class CDescription {
public:
    // Terminating the buffer at once matters: Append finds its place with strlen and would
    // otherwise run over whatever the caller left there.
    CDescription(char* buffer, size_t size) : m_buffer(buffer), m_size(size)
    {
        if (m_size)
            m_buffer[0] = 0;
    }

    void Append(const char* text)
    {
        if (!m_size || !text)
            return;
        const size_t used = std::strlen(m_buffer);
        // One byte is kept for the terminator: a 10-byte buffer holding 6 characters has room for
        // 3 more. Longer text is cut, not dropped whole.
        const size_t room = m_size - 1 - used;
        const size_t length = std::min(room, std::strlen(text));
        std::memcpy(m_buffer + used, text, length);
        m_buffer[used + length] = 0;
    }
    // A format of the text table with its arguments.
    void Text(int32_t id, std::initializer_list<TTextArg> args) { Format(GameText(id), args); }
    void Format(const char* format, std::initializer_list<TTextArg> args)
    {
        char line[kLineSize];
        FormatTextArgs(line, sizeof(line), format, args.begin(), args.size());
        Append(line);
    }
    // Wraps the whole buffer, not just the latest piece, so it belongs before any lines that must
    // keep their own breaks.
    void Wrap()
    {
        if (m_size)
            WrapText(m_buffer, kDescriptionWrap);
    }
    bool Empty() const { return !m_size || !m_buffer[0]; }

private:
    char* m_buffer;
    size_t m_size;
};

// Serves one description and holds references to the caller's object and output, so it must not
// outlive them. The constructor looks up the object's type straight away, which is why the parent
// index has to be checked before one is made.
class CItemDescriber {
public:
    CItemDescriber(int32_t viewer, CObjectInstance& object, CDescription& out)
        : m_services(ObjectUseServices()), m_viewer(viewer), m_object(object), m_out(out),
          m_type(g_ObjectManager->Parent(object.parent))
    {
    }

    void Describe(int full, int32_t x, int32_t y, int32_t z);

private:
    bool Has(int bit) const { return HasSemantic(m_object.semantics, bit); }
    int Value(int bit) const { return GetObjectSemantic(m_object.semantics, bit); }
    bool ViewerInParty() const
    {
        // The sign test comes first so that a viewer of -1 is not passed on as an agent number.
        return m_viewer >= 0 && (m_services.AgentFlags(m_viewer) & kAgentFlagPartyMember);
    }

    void FindNames();
    void Plain();
    bool Identify(int32_t x, int32_t y, int32_t z);
    void Header();
    void FullLines();
    void SignedLine(int32_t value, int32_t text, int32_t negativeText, int32_t colour);
    void Charms();
    void Poison();
    void SkillBonuses();
    const CItemPrototype* ClassPrototype() const;

    CObjectUseServices& m_services;
    int32_t m_viewer;
    CObjectInstance& m_object;
    CDescription& m_out;
    const CParentObject& m_type;
    // Null after FindNames means a plain object. Identify, Header, FullLines and the helpers below
    // them use it without a test, so Describe has to branch on it first.
    CItemStatistic* m_statistic = nullptr;
    int32_t m_amount = 1;
    const TTextEntry* m_nameEntry = nullptr;
    // Set only when a story text replaced the type's name; Identify then shows this instead, so
    // the story name stays hidden until the item is identified.
    const char* m_typeName = nullptr;
    const char* m_name = "";
    bool m_storyName = false;
    TViewerAttributes m_attributes;
    // Stays false until FullLines has read the attributes of a viewer in the party; while false,
    // requirements count as unmet.
    bool m_hasAttributes = false;
};

// Picks the name in order: the story text, the object class text, then the type's own name. The
// second text later comes from the same entry as the first, so a story object does not borrow its
// type's second text.
void CItemDescriber::FindNames()
{
    m_statistic = Has(kSemItemClass) || Has(kSemItemStatistic)
                      ? g_ItemLinkManager.GetStatistic(m_object.semantics, false)
                      : nullptr;
    m_amount = Has(kSemCount) ? Value(kSemCount) : 1;
    const TTextEntry* typeEntry = g_Translator.FindEntry(kTextGroupObjectClasses, m_object.parent);
    const TTextEntry* story =
        Has(kSemStoryId) ? g_Translator.FindEntry(kTextGroupStoryObjects, Value(kSemStoryId)) : nullptr;
    if (story) {
        m_nameEntry = story;
        m_storyName = true;
        m_typeName = FirstText(typeEntry);
    } else {
        m_nameEntry = typeEntry;
    }
    const char* first = FirstText(m_nameEntry);
    m_name = first ? first : m_type.name;
}

// An object with an empty name gets no text at all, not even weight or lock lines.
void CItemDescriber::Plain()
{
    if (!m_name[0])
        return;
    if (m_amount > 1)
        m_out.Format("\r%c%s (%d)", {kColourName, m_name, m_amount});
    else
        m_out.Format("\r%c%s", {kColourName, m_name});
    if (const char* second = SecondText(m_nameEntry)) {
        // The second text is wrapped in a buffer of its own, so that the name line already written
        // is not wrapped with it. It is cut at 1023 characters.
        char wrapped[kLineSize];
        std::snprintf(wrapped, sizeof(wrapped), "%s", second);
        WrapText(wrapped, kDescriptionWrap);
        m_out.Append("\n");
        m_out.Append(wrapped);
    }
    TInventoryManager* containers = g_InventoryManagers[kContainerList];
    if (Has(kSemInventory)) {
        // A lock hides the contents, and with them the weight line, unless the object is also
        // broken.
        if (containers && !(Has(kSemLocked) && !Has(kSemBroken))) {
            // GetInventory takes a reference that must be given back on every path; the release
            // below comes last because the unit count and the weight both need the inventory.
            TInventory* contents = containers->GetInventory(Value(kSemInventory));
            const int32_t units = contents ? contents->CountUnits() : 0;
            if (units == 0)
                m_out.Text(50, {kColourGood});
            else if (units == 1)
                m_out.Text(52, {kColourContents, 1});
            else
                m_out.Text(51, {kColourContents, units});
            // Only a movable container shows a weight: contents of 35 in one container weighing 20
            // give 55.
            if (Has(kSemMove))
                m_out.Text(54, {kColourGood, (contents ? contents->GetTotalWeight() : 0) + m_type.weight * m_amount});
            if (contents)
                ReleaseInventory(contents, false);
        }
    } else if (m_type.weight != 0 && Has(kSemMove)) {
        // The weight is for the whole stack: 5 pieces of weight 3 show 15.
        m_out.Text(55, {kColourGood, m_type.weight * m_amount});
    }
    if (Has(kSemLocked))
        m_out.Text(56, {kColourWarning});
}

// Returns false after writing the "not identified" line itself, so the caller adds nothing. An
// item of level 0 passes without a skill check or any effect.
bool CItemDescriber::Identify(int32_t x, int32_t y, int32_t z)
{
    const int32_t level = m_statistic->identificationLevel;
    bool identified = level == 0;
    if (!identified) {
        const int32_t skill = m_services.LearntSkillLevel(kSkillIdentify);
        // Each level above 1 needs 20 more skill points: level 3 needs 40, level 1 needs 0. The
        // test for a negative skill is required, because -1 / 20 rounds to 0 and would pass level
        // 1.
        if (skill >= 0 && skill / 20 >= level - 1) {
            identified = true;
            if (m_viewer >= 0) {
                if (x == -1 && y == -1 && z == -1)
                    m_services.AgentPosition(m_viewer, &x, &y, &z);
                m_services.SpawnOutline(m_object.parent, x, y, z);
                if (m_services.IsPromoted(m_viewer) && m_services.HasVisualizer(m_viewer))
                    m_services.FloatText(m_viewer, GameText(397));
            }
        }
    }
    if (!identified) {
        // Names the item only in general terms: the type's name for a story object, else the text
        // of its item class, else the plain name.
        const TTextEntry* classEntry =
            Has(kSemItemClass) ? g_Translator.FindEntry(kTextGroupItems, Value(kSemItemClass)) : nullptr;
        if (m_typeName)
            m_out.Text(398, {m_typeName, kColourGood, kColourWarning, level});
        else if (FirstText(classEntry))
            m_out.Text(399, {FirstText(classEntry), kColourGood, kColourWarning, level});
        else
            m_out.Text(399, {m_name, kColourGood, kColourWarning, level});
        return false;
    }
    m_statistic->identified = 1;
    // Describe calls this method only while the identified flag is clear, so describing the item
    // again does not raise the event while the flag stays set.
    if (Has(kSemStoryId))
        RaiseObjectIdentifiedEvent(Value(kSemStoryId));
    return true;
}

void CItemDescriber::Header()
{
    const char* second = SecondText(m_nameEntry);
    if (m_storyName && second) {
        m_out.Format("\r%c%s\n%s", {kColourName, m_name, second});
        // Nothing but this header is in the buffer yet, so wrapping all of it leaves the later
        // lines untouched.
        m_out.Wrap();
        return;
    }
    const char* shown = m_name;
    const int32_t itemClass = Has(kSemItemClass) ? Value(kSemItemClass) : -1;
    // A generated item's own display text goes before the class name. The pointer refers to the
    // prototype's string, which has to stay unchanged until the line is formatted.
    if (m_statistic->prototype && m_statistic->prototype->generated) {
        shown = m_statistic->prototype->displayText.c_str();
    } else if (itemClass >= 0 && g_ItemLinkManager.HasLink(itemClass)) {
        const char* className = FirstText(g_Translator.FindEntry(kTextGroupItems, itemClass));
        shown = className ? className : g_ItemLinkManager.LinkNameOfId(itemClass);
    }
    m_out.Format("\r%c%s", {kColourName, shown ? shown : ""});
}

const CItemPrototype* CItemDescriber::ClassPrototype() const
{
    if (!Has(kSemItemClass))
        return nullptr;
    // A class id may have no link name, and a link name may have no prototype; both give null, and
    // FullLines then leaves out the comparison.
    const char* link = g_ItemLinkManager.LinkNameOfId(Value(kSemItemClass));
    return link ? g_ItemLinkManager.Table().Find(link) : nullptr;
}

// Zero writes nothing. A negative value is passed with its sign: -3 for strength picks text 407
// and hands it -3, not 3.
void CItemDescriber::SignedLine(int32_t value, int32_t text, int32_t negativeText, int32_t colour)
{
    if (value != 0)
        m_out.Text(value >= 0 ? text : negativeText, {colour, value});
}

void CItemDescriber::FullLines()
{
    const CItemStatistic& s = *m_statistic;
    if (s.charmQuality != 0)
        m_out.Text(403, {kColourCharm, s.charmQuality});
    if (s.armorClass != 0) {
        m_out.Text(404, {kColourCombat, s.armorClass});
        const int32_t slot = Has(kSemSlot) ? Value(kSemSlot) : -1;
        if (slot >= 0 && slot <= 11)
            m_out.Text(748, {kColourCombat, kSlotHitChance[slot]});
    }
    // With 2 dice of 6 and an addition of 3, the line shows 5 to 15: each die at 1, then each at
    // its highest. The sums run in 64 bits because the factors come from item data and could
    // overflow int32.
    const int32_t mostDamage = DescribedValue(int64_t(s.numDice) * s.diceType + s.diceAdd);
    if (s.numDice != 0)
        m_out.Text(405, {kColourCombat, DescribedValue(int64_t(s.numDice) + s.diceAdd), mostDamage});
    for (const ValueLine& line : kChangeLines)
        SignedLine(s.*line.field, line.text, line.negativeText, line.colour);
    if (const CItemPrototype* prototype = ClassPrototype()) {
        const CItemStatistic& p = prototype->statistic;
        SignedLine(DescribedValue(int64_t(s.armorClass) - p.armorClass), 414, 415, kColourCombat);
        SignedLine(DescribedValue(int64_t(mostDamage) - (int64_t(p.numDice) + p.diceAdd)), 416, 417, kColourCombat);
    }
    for (const ValueLine& line : kValueLines) {
        // Reads the attributes on reaching the fire resistance row, whether or not that value is
        // 0. The requirement loop at the end depends on the result.
        if (line.text == 426)
            m_hasAttributes = ViewerInParty() && m_services.ViewerAttributes(m_viewer, &m_attributes);
        SignedLine(s.*line.field, line.text, line.negativeText, line.colour);
    }
    if (GetItemKind(&s) >= 0 && ViewerInParty()) {
        int32_t recuperation = 0, chance = 0;
        m_services.WeaponSkillModifiers(m_viewer, Has(kSemItemStatistic) ? Value(kSemItemStatistic) : -1,
                                        &recuperation, &chance);
        // The chance is shown only when positive, while the recuperation line appears for every
        // item that gets here, even at 0.
        if (chance > 0)
            m_out.Text(439, {kColourCombat, chance});
        m_out.Text(440, {kColourCombat, recuperation});
    }
    Charms();
    Poison();
    SkillBonuses();
    for (const Requirement& requirement : kRequirements) {
        const int32_t value = s.*requirement.field;
        if (value == 0)
            continue;
        // Without attributes, as for a viewer outside the party, each requirement is shown in the
        // warning colour.
        const bool met = m_hasAttributes && m_attributes.*requirement.attribute >= value;
        m_out.Text(requirement.text, {met ? kColourGood : kColourWarning, value});
    }
}

// Permanent charms are listed spell by spell, removable ones by the charm's own name. The shown
// grade is level / 20 + 1, so levels 0 to 19 give 1 and level 45 gives 3.
void CItemDescriber::Charms()
{
    for (const CharmRef& ref : m_statistic->permanentCharms) {
        if (!ref.charm)
            continue;
        for (int32_t n = 0; n < ref.charm->spellNames.Count(); ++n) {
            const char* spell = ref.charm->spellNames.GetEntry(n);
            const int32_t number = SpellNameToIndex(spell);
            const WeaponText* weapon = nullptr;
            for (const WeaponText& candidate : kWeaponTexts)
                if (candidate.spell == number)
                    weapon = &candidate;
            if (weapon) {
                m_out.Text(43, {kColourCharm});
                // Appended as it stands, without formatting, so a percent sign in this text is
                // kept.
                m_out.Append(GameText(weapon->text));
            } else {
                char name[256];
                DamageTypeName(spell, name, sizeof(name));
                m_out.Format("\n\r%c%s(%d)", {kColourCharm, name, ref.level / 20 + 1});
            }
        }
    }
    for (const CharmRef& ref : m_statistic->removableCharms)
        if (ref.charm)
            m_out.Format("\n\r%c%s(%d)", {kColourCharm, ref.charm->name.c_str(), ref.level / 20 + 1});
}

void CItemDescriber::Poison()
{
    if (m_services.LearntSkillLevel(kSkillPoisonWeapon) < 0)
        return;
    int32_t level = 0, hits = 0;
    m_services.WeaponPoison(Has(kSemItemStatistic) ? Value(kSemItemStatistic) : -1, &level, &hits);
    // Both values start at 0, so a service that leaves them alone also ends here without a line.
    if (level == 0 || hits == 0)
        return;
    // Every 20 levels move one entry on in the property lists: level 45 reads entry 2. A negative
    // level is held at entry 0.
    const int32_t index = std::max(0, level) / 20;
    m_out.Text(44, {kColourPoison, g_PropertyLists.ValueAt("PoisonDamageDamage", index),
                    g_PropertyLists.ValueAt("PoisonDamageSpeed", index)});
    m_out.Text(45, {kColourPoison, hits});
}

void CItemDescriber::SkillBonuses()
{
    if (!m_statistic->prototype)
        return;
    for (const auto& bonus : m_statistic->prototype->skillBonuses) {
        int32_t id = -1;
        const char* name = nullptr;
        // Empty entries and skill codes that the service does not know are passed over without a
        // line.
        if (!bonus || !m_services.SkillByCode(bonus->skill, &id, &name))
            continue;
        char shortName[kLineSize];
        const TTextArg shortArgs[] = {kColourCharm, name};
        FormatTextArgs(shortName, sizeof(shortName), "\r%c%s", shortArgs, 2);
        // The coloured name is formatted first and put in as a string argument, so a percent sign
        // in a skill's name is not read as a conversion.
        m_out.Format("\n%s +1", {shortName});
    }
}

void CItemDescriber::Describe(int full, int32_t x, int32_t y, int32_t z)
{
    FindNames();
    if (!m_statistic) {
        Plain();
        return;
    }
    // Identify runs only for an item not yet identified. When it fails it has already written its
    // line, so durability, weight and values stay hidden.
    if (!m_statistic->identified && !Identify(x, y, z))
        return;
    Header();
    if (m_statistic->currentShape >= 1)
        m_out.Text(401, {kColourGood, m_statistic->currentShape, m_statistic->maxShape});
    else
        m_out.Text(400, {kColourWarning, m_statistic->currentShape, m_statistic->maxShape});
    if (m_type.weight != 0)
        m_out.Text(402, {kColourGood, m_type.weight});
    if (full)
        FullLines();
}

} // namespace

// Copies plain characters and hands each conversion to snprintf on its own with one checked
// argument. For example, "%3d%%" with 42 gives " 42%". Missing or mismatched arguments leave their
// conversion out, and the rest of the format is still used.
void FormatTextArgs(char* out, size_t size, const char* format, const TTextArg* args, size_t count)
{
    if (!size)
        return;
    std::string result;
    size_t next = 0;
    for (const char* c = format ? format : ""; *c; ++c) {
        if (*c != '%') {
            result += *c;
            continue;
        }
        // Flags, width and precision are kept; lengths and stars are not taken.
        const char* start = c++;
        // The test for the terminator is needed because strchr also finds the terminating 0 of its
        // own list, which would carry the scan past the end of the format.
        while (*c && std::strchr("-+ #0123456789.", *c))
            ++c;
        // A format that ends inside a conversion stops here; going on would let the loop step over
        // the terminator.
        if (!*c)
            break;
        if (*c == '%') {
            result += '%';
            continue;
        }
        const bool number = *c == 'd' || *c == 'i' || *c == 'c';
        const bool text = *c == 's';
        // An unsupported letter is dropped without using up an argument, so the next conversion
        // gets the one waiting.
        if (!number && !text)
            continue;
        const TTextArg* arg = next < count ? &args[next] : nullptr;
        // Counted before the type check, so a mismatched argument is used up and the later ones
        // keep their places.
        ++next;
        if (!arg || (text && !arg->text) || (number && arg->text))
            continue;
        char conversion[32];
        const size_t length = size_t(c - start) + 1;
        // The length includes the percent sign and the letter; a conversion of 32 characters or
        // more is left out, though its argument is spent.
        if (length >= sizeof(conversion))
            continue;
        std::memcpy(conversion, start, length);
        conversion[length] = 0;
        char piece[kLineSize];
        if (text)
            std::snprintf(piece, sizeof(piece), conversion, arg->text);
        else
            std::snprintf(piece, sizeof(piece), conversion, int(arg->value));
        result += piece;
    }
    // Goes through "%s" because the finished text may contain percent signs of its own; anything
    // past size - 1 characters is cut.
    std::snprintf(out, size, "%s", result.c_str());
}

void DamageTypeName(const char* name, char* out, size_t size)
{
    if (!size)
        return;
    const char* text = name ? name : "";
    // The comparison ignores case, so "FROST" finds text 670. A name not in the table is copied
    // unchanged, and null becomes an empty string.
    for (const NamedText& entry : kDamageTypeNames)
        if (strcasecmp(entry.name, text) == 0) {
            text = GameText(entry.text);
            break;
        }
    std::snprintf(out, size, "%s", text);
}

void BuildItemDescription(int32_t viewer, CObjectInstance* object, char* buffer, size_t size, int full, int32_t x,
                          int32_t y, int32_t z)
{
    // Made before the checks so that the buffer is already an empty string when the function
    // returns early.
    CDescription out(buffer, size);
    if (!object || !g_ObjectManager || object->parent < 0 || object->parent >= g_ObjectManager->ParentCount())
        return;
    CItemDescriber describer(viewer, *object, out);
    describer.Describe(full, x, y, z);
}
