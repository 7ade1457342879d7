/*
 * Drives a spell visual through script objects: it feeds them the spell's state, runs them, and
 * saves and restores them. Start sets the sprite id base and makes a Target copy for each spell
 * target. Tick then advances the counters and script clocks and sets the phase, which Execute
 * reads to run the Source alone or the Source and then the Targets. Before a run, the record's
 * positions, colours and durations are written into script variables. Save and Load must walk the
 * same fields in the same order, because the record has no tags; a subclass puts its own data
 * after the base's.
 */
#include "spellfx/InterpreterSpell.h"

#include "core/ByteOrder.h"
#include "core/Error.h"
#include "core/RandomTable.h"
#include "core/SaveStream.h"
#include "core/SymbolTable.h"
#include "graphics/ImageManager.h"
#include "graphics/Sprite.h"
#include "spellfx/MagicVisualManager.h"
#include "spellfx/ScriptRuntime.h"
#include "spellfx/SpellInstance.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Keeps the sprite ids of different visuals apart. The visual at index 3 gets the base 32000000,
// runs its Source with 32100000 and its Targets with 32300000. The sums must fit in int32_t, which
// holds up to index 214.
constexpr int32_t kVisualIndexStride = 10000000;
constexpr int32_t kMirroredFlags = 0x20;
// Longer names than this in a saved record mean a damaged file.
constexpr int32_t kLongestSavedName = 1024;

// Rows can share a file because the object is looked up by spell name: "Death Effect 1" asks
// deathfx.mgc for "Death Effect 1 Source". The null row ends the search in FindScriptedVisualKind
// and has to stay last.
const TScriptedVisualKind kPlainMembers[] = {
    {"CInterpreterSpell", "Antimagic", "antimagic.mgc"},
    {"CMagicBanish", "Banish", "banish.mgc"},
    {"CInterpreterSpell", "Blind", "blind.mgc"},
    {"CDeathEffect1Magic", "Death Effect 1", "deathfx.mgc"},
    {"CDeathEffect2Magic", "Death Effect 2", "deathfx.mgc"},
    {"CDeathEffect3Magic", "Death Effect 3", "deathfx.mgc"},
    {"CDeathEffect4Magic", "Death Effect 4", "deathfx.mgc"},
    {"CInterpreterSpell", "Drain Mana", "drainmana.mgc"},
    {"CFearMagic", "Fear", "fear.mgc"},
    {"CMagicFireDamage", "FireDamage", "mdamage.mgc"},
    {"CMagicPoisonDamage", "PoisonDamage", "mdamage.mgc"},
    {"CMagicSpiritualDamage", "SpiritualDamage", "mdamage.mgc"},
    {"CMagicLightningDamage", "LightningDamage", "mdamage.mgc"},
    {"CMagicIceDamage", "IceDamage", "mdamage.mgc"},
    {"CMagicPoisoned", "Poisoned", "mdamage.mgc"},
    {"CMagicCharmMonster", "CharmMonster", "survivor.mgc"},
    {"CMagicDisarm", "Disarm", "survivor.mgc"},
    {"CMagicBackstab", "Backstab", "survivor.mgc"},
    {"CMagicSummonRats", "Summon Rats", "msummon.mgc"},
    {"CMagicSummonSkeleton", "Summon Skeleton", "msummon.mgc"},
    {"CMagicSummonDemon", "Summon Demon", "msummon.mgc"},
    {"CPolymorphMagic", "Polymorph", "polymorph.mgc"},
    {"CPushAwayMagic", "Pushaway", "pushaway.mgc"},
    {"CTreasureAppear", "Treasure Appear", "treasure.mgc"},
    {"CVampireMagic", "Vampire", "vampire.mgc"},
    {"CVampireHitMagic", "Vampire Hit", "vampire.mgc"},
    {nullptr, nullptr, nullptr},
};

void PutInt(TSaveStream& stream, int32_t value)
{
    uint8_t bytes[4];
    PutLE32(bytes, value);
    stream.Write(bytes, sizeof bytes);
}

// Reports a short read through FatalError, for fields where Load has no second way to read the
// record. TryGetInt returns false instead.
int32_t GetInt(TSaveStream& stream)
{
    uint8_t bytes[4];
    if (stream.Read(bytes, sizeof bytes) != 1)
        FatalError("Damaged save file: a script spell cut short");
    return GetLE32(bytes);
}

// Writes the length and then the bytes without a terminator, so "Bless" takes 4 + 5 bytes and an
// empty name only the 4 of its length.
void PutName(TSaveStream& stream, const std::string& name)
{
    PutInt(stream, int32_t(name.size()));
    if (!name.empty())
        stream.Write(name.data(), name.size());
}

std::string GetName(TSaveStream& stream)
{
    const int32_t length = GetInt(stream);
    // The length is checked before the string is allocated, so a damaged count cannot ask for a
    // huge or negative size.
    if (length < 0 || length > kLongestSavedName)
        FatalError("Damaged save file: a script spell's name of %d bytes", int(length));
    std::string name(size_t(length), '\0');
    if (length > 0 && stream.Read(name.data(), size_t(length)) != 1)
        FatalError("Damaged save file: a script spell cut short");
    return name;
}

// Answers false rather than stopping, because Load may rewind and read the same bytes in the
// record's other form.
bool TryGetInt(TSaveStream& stream, int32_t& value)
{
    uint8_t bytes[4];
    if (stream.Read(bytes, sizeof bytes) != 1)
        return false;
    value = GetLE32(bytes);
    return true;
}

// Passes over the saved state of a script copy that cannot be made again.
bool SkipInstanceState(TSaveStream& stream)
{
    int32_t localTime = 0;
    TSymbol* table = nullptr;
    // SymLoad works on the FILE itself, so a stream without one cannot be skipped. The table is
    // loaded only to move the file position past it.
    if (!TryGetInt(stream, localTime) || !stream.GetFile() || !SymLoad(&table, stream.GetFile()))
        return false;
    SymFreeTree(&table);
    return true;
}

// The states after the names: the Source's when `withSource`, the Targets'
// and the spell time. False where the bytes cannot be that record.
bool ReadScriptStates(TSaveStream& stream, CMagicInterpreter& state, bool withSource)
{
    // A saved Source state is passed over when the script has no Source object now. With
    // `withSource` false, an existing Source keeps the fresh state it was created with.
    if (withSource && !(state.source ? state.source->Load(stream) : SkipInstanceState(stream)))
        return false;
    int32_t count = 0;
    if (!TryGetInt(stream, count) || count < 0 || count > kMaxScriptTargets)
        return false;
    // Counts the slots filled in the file, while targetCount counts only the copies made again. If
    // the script has lost its Target object, a record of 3 targets ends with occupiedSlots 3 and
    // targetCount 0, and still matches the saved count.
    int32_t occupiedSlots = 0;
    for (int32_t slot = 0; slot < kMaxScriptTargets; ++slot) {
        uint8_t occupied = 0;
        // Only 0 and 1 are ever written here, so another value shows that the bytes are being read
        // in the wrong form or are damaged.
        if (stream.Read(&occupied, 1) != 1 || occupied > 1)
            return false;
        if (!occupied)
            continue;
        ++occupiedSlots;
        std::unique_ptr<CScriptInstance> target = state.CreateTarget();
        if (!target) {
            if (!SkipInstanceState(stream))
                return false;
            continue;
        }
        if (!target->Load(stream))
            return false;
        // The copy returns to the slot it was saved from, so that the saved slotMap and
        // targetIndices still refer to it.
        state.targets[slot] = std::move(target);
        ++state.targetCount;
    }
    if (occupiedSlots != count)
        return false;
    for (int32_t& index : state.targetIndices)
        if (!TryGetInt(stream, index))
            return false;
    return TryGetInt(stream, state.spellTime);
}

// Elements 0 to 5 of the arrays of a record's image points, mirrored by the
// picture's width when the record is drawn mirrored.
void SetSpecialPoints(CScriptInstance& instance, const CSpellTarget& record, const char* arrayX, const char* arrayY)
{
    // Without an image there are no points to give, and the script's variables are not written at
    // all.
    if (record.imageIndex == -1 || !record.picture || !g_ImageManager)
        return;
    const TImageRecord* image = g_ImageManager->GetImage(record.imageIndex, record.imageList);
    if (!image)
        return;
    // Mirroring flips x within the picture: at a width of 100, a point at x 30 is passed as 70.
    // The y value only changes sign, mirrored or not.
    const bool mirrored = (record.kind & kTargetKindMirrored) != 0;
    for (int32_t i = 0; i < 6; ++i) {
        char name[96];
        const int32_t x = image->points[2 * i];
        ScriptArrayName(name, sizeof name, i, arrayX);
        instance.SetVariable(name, float(mirrored ? record.picture->width - x : x));
        ScriptArrayName(name, sizeof name, i, arrayY);
        instance.SetVariable(name, float(-image->points[2 * i + 1]));
    }
}

// Durations are passed on unchanged, so a length of -1, which Tick treats as not set, reaches the
// script as -1.0.
void SetDurations(CScriptInstance& instance, const CSpellInstance& spell, int32_t spellTime)
{
    instance.SetVariable("SpellTime", float(spellTime));
    instance.SetVariable("CastDuration", float(spell.cast));
    instance.SetVariable("ConnectDuration", float(spell.connect));
    instance.SetVariable("ExecuteDuration", float(spell.execute));
    instance.SetVariable("AfterDuration", float(spell.after));
}

// The record's mirrored bit becomes kMirroredFlags for the runtime. The picture is not checked
// here; RunSource and RunTargets skip records without one before they call this.
void RunFor(CScriptInstance& instance, const CSpellTarget& record, int32_t idBase)
{
    const int32_t picture[2] = {record.imageIndex, record.imageList};
    g_ScriptRuntime.RunInstance(instance, record.picture, picture,
                                (record.kind & kTargetKindMirrored) ? kMirroredFlags : 0, record.height, idBase);
}

} // namespace

const TScriptedVisualKind* ScriptedVisualKinds()
{
    return kPlainMembers;
}

// Compares the text, not the pointers. A null name matches no row and gives null.
const TScriptedVisualKind* FindScriptedVisualKind(const char* className)
{
    for (const TScriptedVisualKind* kind = kPlainMembers; kind->className; ++kind)
        if (className && std::strcmp(kind->className, className) == 0)
            return kind;
    return nullptr;
}

// --- The script state ---

CMagicInterpreter::CMagicInterpreter(const char* name, const char* fileName)
    : file(fileName ? fileName : ""), spellName(name ? name : ""), targetObject(spellName + " Target")
{
    // The order of the members matters: spellName is declared before targetObject, which is built
    // from it. `source` is declared before both names, so it is created here in the body, once
    // they are filled.
    std::fill(std::begin(targetIndices), std::end(targetIndices), -1);
    if (!spellName.empty())
        source = CreateSource();
}

std::unique_ptr<CScriptInstance> CMagicInterpreter::CreateSource() const
{
    const std::string object = spellName + " Source";
    return g_ScriptRuntime.CreateInstance(file.c_str(), object.c_str());
}

std::unique_ptr<CScriptInstance> CMagicInterpreter::CreateTarget() const
{
    // An empty name would otherwise ask the file for an object called " Target". The constructor
    // makes the same check before it calls CreateSource.
    if (spellName.empty())
        return nullptr;
    return g_ScriptRuntime.CreateInstance(file.c_str(), targetObject.c_str());
}

int32_t CMagicInterpreter::AddTarget(int32_t index)
{
    // A 65th target is refused; the spell goes on with the 64 it has.
    if (targetCount >= kMaxScriptTargets) {
        Warning("CMagicInterpreter::AddTarget : too many Targets !");
        return -1;
    }
    // The copy is made before a slot is chosen, so a missing Target object leaves the slots and
    // targetCount as they were.
    std::unique_ptr<CScriptInstance> target = CreateTarget();
    if (!target)
        return -1;
    // The search starts at 0 each time, so a slot emptied by RemoveTarget is filled again before
    // later ones.
    for (int32_t slot = 0; slot < kMaxScriptTargets; ++slot) {
        if (targets[slot])
            continue;
        targets[slot] = std::move(target);
        targetIndices[slot] = index;
        ++targetCount;
        return slot;
    }
    // Reached only if targetCount has fallen out of step with the filled slots.
    return -1;
}

// --- The visual ---

CInterpreterSpell::CInterpreterSpell(const char* spellName, const char* file)
{
    // -1 means that a spell-target index has no slot.
    std::fill(std::begin(slotMap), std::end(slotMap), -1);
    if (spellName)
        interpreter = std::make_unique<CMagicInterpreter>(spellName, file);
}

CInterpreterSpell::CInterpreterSpell() : CInterpreterSpell(nullptr, nullptr) {}

void CInterpreterSpell::Start(int32_t)
{
    // Without a manager the index is -1, which makes the id base -8000000.
    const int32_t index = g_MagicVisualManager ? g_MagicVisualManager->IndexOf(this) : -1;
    spriteIdBase = index * kVisualIndexStride + kScriptSpellIdOffset;
    if (!instance)
        return;
    // RunTargets looks up the spell's records by slot number. Adding the targets in ascending
    // order to empty slots makes both numbers agree: target 2 lands in slot 2.
    for (int32_t i = 0; i < instance->TargetCount(); ++i)
        AddScriptTarget(i);
}

int32_t CInterpreterSpell::AddScriptTarget(int32_t index)
{
    if (!interpreter)
        return -1;
    // The slot map has room for 64 spell-target indices only.
    if (index < 0 || index >= kMaxScriptTargets) {
        Warning("CMagicInterpreter::AddTarget : too many Targets !");
        return -1;
    }
    const int32_t slot = interpreter->AddTarget(index);
    // A refused target stores -1 here, so a later RemoveTarget for it does nothing.
    slotMap[index] = slot;
    return slot < 0 ? -1 : index;
}

void CInterpreterSpell::RemoveTarget(int32_t index)
{
    if (!interpreter || index < 0 || index >= kMaxScriptTargets)
        return;
    const int32_t slot = slotMap[index];
    // While the slot stays empty, a second removal of the same index returns here and targetCount
    // is not lowered twice.
    if (slot < 0 || slot >= kMaxScriptTargets || !interpreter->targets[slot])
        return;
    interpreter->targets[slot].reset();
    --interpreter->targetCount;
}

// The phase is left alone. A jump past the cast time takes effect in the next Tick, while a jump
// back does not return the phase from 1 to 0.
void CInterpreterSpell::SetFrame(int32_t n)
{
    frameCounter = n;
    phaseCounter = n;
}

// Returns 1 once all four durations have passed, otherwise 0. With cast 10, connect 5, execute 20
// and after 5, the phase becomes 1 at counter 10 and the end is reported at 40. A cast of -1 holds
// the phase at 0, and -1 in one of the others means no end is reported. The sum is 64-bit so that
// large durations cannot overflow it.
int32_t CInterpreterSpell::Tick()
{
    CMagicVisual::Tick();
    const int32_t counter = ++phaseCounter;
    if (instance) {
        const CSpellInstance& spell = *instance;
        if (phase == 0) {
            if (spell.cast != -1 && counter >= spell.cast)
                phase = 1;
        } else if (phase == 1 && spell.connect != -1 && spell.execute != -1 && spell.after != -1 &&
                   int64_t(counter) >= int64_t(spell.cast) + spell.connect + spell.execute + spell.after) {
            return 1;
        }
    }
    if (interpreter) {
        ++interpreter->spellTime;
        if (interpreter->source)
            ++interpreter->source->localTime;
        // Target clocks stand still during the cast. They take their first step in the same tick
        // that sets the phase to 1, because the phase was updated above.
        if (phase == 1)
            for (auto& target : interpreter->targets)
                if (target)
                    ++target->localTime;
    }
    return 0;
}

void CInterpreterSpell::Execute()
{
    if (!interpreter || !instance)
        return;
    // A loaded record can hold a phase other than 0 or 1; neither the Source nor the Targets run
    // then.
    if (phase == 0 || phase == 1)
        RunSource();
    if (phase == 1)
        RunTargets();
}

void CInterpreterSpell::RunSource()
{
    CScriptInstance* source = interpreter->source.get();
    const CSpellTarget& record = instance->source;
    if (!source || !record.picture)
        return;
    // All variables have to be set before RunFor, which runs the script with them.
    SetSpecialPoints(*source, record, "SourceSpecialPointX", "SourceSpecialPointY");
    source->SetVariable("SourceX", float(record.x));
    source->SetVariable("SourceY", float(record.y));
    source->SetVariable("SourceZ", float(record.z));
    source->SetVariable("SpriteX", float(record.projX));
    source->SetVariable("SpriteY", float(record.projY));
    source->SetVariable("SpriteZ", float(record.projZ));
    SetDurations(*source, *instance, interpreter->spellTime);
    source->SetVariable("SourceColorRed", record.red);
    source->SetVariable("SourceColorGreen", record.green);
    source->SetVariable("SourceColorBlue", record.blue);
    RunFor(*source, record, spriteIdBase + kScriptSourceIdOffset);
}

void CInterpreterSpell::RunTargets()
{
    const CSpellTarget& from = instance->source;
    // Counts the copies met so far, so the loop can stop early: with copies in slots 0 and 5 it
    // ends after slot 5 instead of going on to 63.
    int32_t passed = 0;
    for (int32_t slot = 0; slot < kMaxScriptTargets && passed < interpreter->targetCount; ++slot) {
        CScriptInstance* target = interpreter->targets[slot].get();
        if (!target)
            continue;
        ++passed;
        // A copy without a spell record is not run, but it has been counted above because
        // targetCount includes it.
        if (slot >= instance->TargetCount())
            continue;
        const CSpellTarget& record = instance->targets[size_t(slot)];
        if (!record.picture)
            continue;
        // In a Target script the caster's projected position is SourceSpriteX to Z, and SpriteX to
        // Z belong to the target. In the Source script SpriteX to Z are the caster's own.
        target->SetVariable("SourceX", float(from.x));
        target->SetVariable("SourceY", float(from.y));
        target->SetVariable("SourceZ", float(from.z));
        target->SetVariable("SourceSpriteX", float(from.projX));
        target->SetVariable("SourceSpriteY", float(from.projY));
        target->SetVariable("SourceSpriteZ", float(from.projZ));
        target->SetVariable("SourceColorRed", from.red);
        target->SetVariable("SourceColorGreen", from.green);
        target->SetVariable("SourceColorBlue", from.blue);
        SetSpecialPoints(*target, from, "SourceSpecialPointX", "SourceSpecialPointY");
        SetSpecialPoints(*target, record, "TargetSpecialPointX", "TargetSpecialPointY");
        target->SetVariable("TargetX", float(record.x));
        target->SetVariable("TargetY", float(record.y));
        target->SetVariable("TargetZ", float(record.z));
        target->SetVariable("SpriteX", float(record.projX));
        target->SetVariable("SpriteY", float(record.projY));
        target->SetVariable("SpriteZ", float(record.projZ));
        target->SetVariable("TargetColorRed", record.red);
        target->SetVariable("TargetColorGreen", record.green);
        target->SetVariable("TargetColorBlue", record.blue);
        SetDurations(*target, *instance, interpreter->spellTime);
        RunFor(*target, record, spriteIdBase + kScriptTargetIdOffset);
    }
}

void CInterpreterSpell::Save(TSaveStream& stream)
{
    PutInt(stream, frameCounter);
    PutInt(stream, phaseCounter);
    PutInt(stream, phase);
    for (int32_t slot : slotMap)
        PutInt(stream, slot);
    // A visual made for loading and never loaded saves an empty interpreter.
    const CMagicInterpreter empty(nullptr, nullptr);
    const CMagicInterpreter& state = interpreter ? *interpreter : empty;
    PutName(stream, state.spellName);
    PutName(stream, state.file);
    if (state.source)
        state.source->Save(stream);
    PutInt(stream, state.targetCount);
    // Every slot writes its occupied byte, empty or not, so gaps left by removed targets keep
    // their places in the record.
    for (const auto& target : state.targets) {
        const uint8_t occupied = target ? 1 : 0;
        stream.Write(&occupied, 1);
        if (target)
            target->Save(stream);
    }
    for (int32_t index : state.targetIndices)
        PutInt(stream, index);
    PutInt(stream, state.spellTime);
}

void CInterpreterSpell::Load(TSaveStream& stream)
{
    interpreter.reset();
    frameCounter = GetInt(stream);
    phaseCounter = GetInt(stream);
    phase = GetInt(stream);
    for (int32_t& slot : slotMap) {
        slot = GetInt(stream);
        // A slot number outside the array is taken as no slot, so it cannot be used as an index
        // later.
        if (slot < -1 || slot >= kMaxScriptTargets)
            slot = -1;
    }
    const std::string spellName = GetName(stream);
    const std::string file = GetName(stream);
    // Whether a Source state follows is not written: a visual writes one
    // when its script has a Source object, so the script read now tells
    // which form the record has. Both forms can pass each other's checks (a
    // Source that never ran saves only 8 bytes), so the other form is tried
    // only when that one fails: the script changed since the save.
    FILE* saved = stream.GetFile();
    // Marks the position after the names, where a second attempt starts again. It is -1 when the
    // stream has no file or no position, and then only the first form is tried.
    const long start = saved ? std::ftell(saved) : -1;
    interpreter = std::make_unique<CMagicInterpreter>(spellName.c_str(), file.c_str());
    const bool sourceNow = bool(interpreter->source);
    bool read = false;
    for (bool withSource : {sourceNow, !sourceNow}) {
        if (withSource != sourceNow) {
            if (start < 0 || std::fseek(saved, start, SEEK_SET) != 0)
                break;
            // The failed attempt may have filled some targets or changed the Source, so the second
            // one needs a new interpreter.
            interpreter = std::make_unique<CMagicInterpreter>(spellName.c_str(), file.c_str());
        }
        if (ReadScriptStates(stream, *interpreter, withSource)) {
            read = true;
            break;
        }
    }
    if (!read)
        FatalError("Damaged save file: a script's state");
    // The id base is not in the record. It depends on the visual's place in the manager now, so it
    // is worked out again as in Start.
    const int32_t index = g_MagicVisualManager ? g_MagicVisualManager->IndexOf(this) : -1;
    spriteIdBase = index * kVisualIndexStride + kScriptSpellIdOffset;
}

// --- The blessing ---

CBlessMagic::CBlessMagic(bool scripts) : CInterpreterSpell(scripts ? "Bless" : nullptr, "bless.mgc")
{
    for (int32_t i = 0; i < kMotes; ++i) {
        motes[i][0] = 999999;
        motes[i][1] = 999999;
        motes[i][2] = 0;
        motes[i][3] = i;
        // The random part is 0x80 to 0xFF, and the multiplication copies it into the red and green
        // bytes with blue at 0: 0x80 gives 0x808000. These 31 draws are also taken from Rand when
        // `scripts` is false.
        motes[i][4] = ((Rand() & 0x7F) | 0x80) * 0x10100;
    }
}

void CBlessMagic::Save(TSaveStream& stream)
{
    CInterpreterSpell::Save(stream);
    // The 31 × 5 values follow the base record with no count in front, so a change to kMotes or to
    // the size of a mote changes the save format.
    for (const auto& mote : motes)
        for (int32_t value : mote)
            PutInt(stream, value);
}

void CBlessMagic::Load(TSaveStream& stream)
{
    CInterpreterSpell::Load(stream);
    for (auto& mote : motes)
        for (int32_t& value : mote)
            value = GetInt(stream);
}
