// The item generator: random properties, value and name of generated items,
// drawn from the descriptions of the item generator text.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CItemPrototype;
class CItemStatistic;
class TSaveStream;
struct ObjectSemantics;

enum : int32_t {
    kGenBase = 0,
    kGenSkillBoost = 1,
    kGenPath = 2,
    kGenStatBoost = 3,
    kGenEffect = 4,
    kGenCharmQuality = 5,
    kGenDurability = 6,
    kGenSpeed = 7,
};

// Stat types of kind 3, in the order of their lines.
enum : int32_t {
    kGenStrength = 0,
    kGenDexterity,
    kGenConstitution,
    kGenIntelligence,
    kGenVitality,
    kGenMana,
    kGenOffense,
    kGenDefense,
    kGenSight,
    kGenResistLightning,
    kGenResistFire,
    kGenResistSpirit,
    kGenResistPoison,
    kGenArmor,
    kGenDamage,
    kGenHearing,
    kGenStatTypeCount,
};

constexpr int kItemGenPathCount = 12;
extern const char* const ItemGenPathNames[kItemGenPathCount];

class CItemGenDescription {
public:
    explicit CItemGenDescription(int32_t kind) : kind(kind) {}
    virtual ~CItemGenDescription() = default;

    // Gives the statistic or its prototype the property; returns 1.
    virtual int32_t Apply(CItemStatistic& statistic, CItemPrototype& prototype) = 0;
    virtual void SetMinLevel(int32_t value) { minLevel = value; }
    virtual void SetMinValue(int32_t) {}
    virtual void SetMaxValue(int32_t) {}
    // The stored form: the kind, the shared fields, then the kind's values.
    virtual void Write(TSaveStream& stream) const;
    virtual bool Read(TSaveStream& stream);

    // Empty for none.
    std::string prefix;
    std::string postfix;
    int32_t minLevel = 1;
    int32_t chance = 0;
    int32_t charmId = -1;
    int32_t kind;
    int32_t gold = 100;
    int32_t useOnArmor = 0;
    int32_t useOnWeapons = 0;
    int32_t useOnBows = 0;
    int32_t used = 0;
    // Marking one description used marks every description of its kind.
    int32_t allOfKind = 0;

protected:
    // The kind's values after the shared fields.
    virtual void WriteValues(TSaveStream& stream) const = 0;
    virtual bool ReadValues(TSaveStream& stream) = 0;
};

// A description with a lowest and a highest value.
class CItemGenRange : public CItemGenDescription {
public:
    using CItemGenDescription::CItemGenDescription;
    void SetMinValue(int32_t value) override { minValue = value; }
    void SetMaxValue(int32_t value) override { maxValue = value; }
    // minValue, plus Rand() % (maxValue - minValue) when they differ.
    int32_t Roll() const;

    int32_t minValue = 0;
    int32_t maxValue = 0;

protected:
    void WriteValues(TSaveStream& stream) const override;
    bool ReadValues(TSaveStream& stream) override;
};

class CItemGenSkillBoost : public CItemGenDescription {
public:
    CItemGenSkillBoost() : CItemGenDescription(kGenSkillBoost) {}
    int32_t Apply(CItemStatistic& statistic, CItemPrototype& prototype) override;
    // The skill's own min level plus value × its level step.
    void SetMinLevel(int32_t value) override;

    int32_t skillCode = -1;
    int32_t second = 0;

protected:
    void WriteValues(TSaveStream& stream) const override;
    bool ReadValues(TSaveStream& stream) override;
};

class CItemGenPathDescription : public CItemGenDescription {
public:
    CItemGenPathDescription() : CItemGenDescription(kGenPath) {}
    int32_t Apply(CItemStatistic&, CItemPrototype&) override { return 1; }
    void SetMinValue(int32_t value) override { minValue = value; }

    int32_t path = -1;
    int32_t minValue = 0;

protected:
    void WriteValues(TSaveStream& stream) const override;
    bool ReadValues(TSaveStream& stream) override;
};

class CItemGenStatBoost : public CItemGenRange {
public:
    CItemGenStatBoost() : CItemGenRange(kGenStatBoost) {}
    int32_t Apply(CItemStatistic& statistic, CItemPrototype& prototype) override;

    int32_t statType = -1;

protected:
    void WriteValues(TSaveStream& stream) const override;
    bool ReadValues(TSaveStream& stream) override;
};

class CItemGenEffect : public CItemGenDescription {
public:
    CItemGenEffect() : CItemGenDescription(kGenEffect) {}
    int32_t Apply(CItemStatistic& statistic, CItemPrototype& prototype) override;
    void SetMinValue(int32_t value) override { strength = value; }
    void SetMaxValue(int32_t value) override { maxValue = value; }

    int32_t strength = 0;
    int32_t maxValue = 0;
    int32_t third = -1;
    std::string effectName;

protected:
    void WriteValues(TSaveStream& stream) const override;
    bool ReadValues(TSaveStream& stream) override;
};

class CItemGenCharmQuality : public CItemGenDescription {
public:
    CItemGenCharmQuality() : CItemGenDescription(kGenCharmQuality) { allOfKind = 1; }
    int32_t Apply(CItemStatistic& statistic, CItemPrototype& prototype) override;
    void SetMinValue(int32_t number) override { value = number; }

    int32_t value = 0;

protected:
    void WriteValues(TSaveStream& stream) const override;
    bool ReadValues(TSaveStream& stream) override;
};

class CItemGenDurability : public CItemGenRange {
public:
    CItemGenDurability() : CItemGenRange(kGenDurability) { allOfKind = 1; }
    int32_t Apply(CItemStatistic& statistic, CItemPrototype& prototype) override;
};

class CItemGenSpeed : public CItemGenRange {
public:
    CItemGenSpeed() : CItemGenRange(kGenSpeed) { allOfKind = 1; }
    int32_t Apply(CItemStatistic& statistic, CItemPrototype& prototype) override;
};

class CItemGenerator {
public:
    // Reads the text (nothing when it cannot be opened) and sorts the
    // descriptions by min level.
    void Load(const char* path);
    // Applies one line of the text; always true.
    bool ParseLine(const char* line);
    // Draws `count` descriptions (the item's quality) for the statistic,
    // raises the item's value (semantic 16) and names the prototype.
    void Generate(CItemStatistic& statistic, CItemPrototype& prototype, int32_t level, int32_t count,
                  ObjectSemantics* item, int32_t excludeNegative);
    // Index of a drawn description, or -1.
    int32_t PickDescription(int32_t level, bool prefixWanted, int32_t slot, bool bow) const;
    // Applies the first description with the charm id; its result, or the
    // description count when none has it.
    int32_t FindDescription(CItemStatistic& statistic, CItemPrototype& prototype, int32_t charmId);
    // The compiled form of the configured language's file; false when it
    // cannot be written or opened.
    bool SaveState() const;
    bool LoadState();
    bool SaveState(const char* path) const;
    bool LoadState(const char* path);

    void MarkUsed(CItemGenDescription* description);
    void MarkNegative();
    void ClearUsed();
    void AddDescription(std::unique_ptr<CItemGenDescription> description);
    void Clear();

    int32_t Count() const { return int32_t(m_descriptions.size()); }
    CItemGenDescription* At(int32_t index) const { return m_descriptions[size_t(index)].get(); }

private:
    void Add(std::unique_ptr<CItemGenDescription> description);
    void Sort();

    std::vector<std::unique_ptr<CItemGenDescription>> m_descriptions;
    CItemGenDescription* m_current = nullptr;
    int32_t m_lineNumber = 0;
};

extern CItemGenerator g_ItemGenerator;

// The text and the compiled file of a language (0 default, 1 english,
// 2 german, 3 french); null for any other language.
const char* ItemGeneratorTextPath(int32_t language);
const char* ItemGeneratorStatePath(int32_t language);
