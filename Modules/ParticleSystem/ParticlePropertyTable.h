#pragma once
// A property table written as data: each row names a property and the field it reaches, with
// the rule that writes it (bool, float, int, a curve's scalars, a colour channel, a range), so a
// module's table is its constructor's list of rows.
//
//   class SizeModulePropertyBindings final : public ParticlePropertyTable
//   {
//   public:
//       SizeModulePropertyBindings() { Bool("SizeModule.enabled", PARTICLE_FIELD(size.enabled)); ... }
//   };
#include <cmath>
#include <string>
#include <vector>
#include "Modules/ParticleSystem/ParticleSystemModulePropertyBindings.h"

// How the animation system treats a row's curve.
enum class ParticlePropertyType : uint8_t
{
    kFloat,
    kBool,
};

// A table of rows over the fields of one system: the rows' rules do the writing.
class ParticlePropertyTable : public IParticleSystemModulePropertyBindings
{
public:
    using Locate = void* (*)(ParticleSystem& system, int arg);
    using CustomGet = float (*)(ParticleSystem& system, int arg);
    using CustomSet = void (*)(ParticleSystem& system, int arg, float value);

    void AddEntries(std::vector<PropertyBindingEntry>& entries) override;
    float GetValue(ParticleSystem& system, int index) const override;
    void SetValue(ParticleSystem& system, int index, float value) const override;
    int GetRowCount() const { return static_cast<int>(m_Rows.size()); }

protected:
    // syncRenderJobs: the settings are read while render data is built, so writes also wait
    // for those jobs.
    explicit ParticlePropertyTable(bool syncRenderJobs = false) : m_SyncRenderJobs(syncRenderJobs) {}
    ~ParticlePropertyTable() = default;

    static constexpr float kNoLimit = INFINITY;

    // A bool field (bool*): true when the value is above 0.001 or below -0.001.
    void Bool(std::string name, Locate field, int arg = 0);
    // The same field reported as a float property.
    void BoolAsFloat(std::string name, Locate field, int arg = 0);
    // A float field (float*) kept within [low, high].
    void Float(std::string name, Locate field, float low = -kNoLimit, float high = kNoLimit, int arg = 0);
    // An int field (int32_t*): the value truncated toward zero, then kept within [low, high].
    void Int(std::string name, Locate field, float low, float high, int arg = 0);
    // prefix.scalar and prefix.minScalar of a curve (MinMaxCurve*), both kept within [low, high].
    void Curve(const std::string& prefix, Locate field, float low = -kNoLimit, float high = kNoLimit, int arg = 0);
    // prefix.minColor.r .. prefix.maxColor.a of a colour setting (MinMaxGradient*), unclamped.
    void Colors(const std::string& prefix, Locate field);
    // prefix.x and prefix.y of a range (Vector2f*); a write keeps both at least low.
    void Range(const std::string& prefix, Locate field, float low);
    void Custom(std::string name, ParticlePropertyType type, CustomGet get, CustomSet set, int arg = 0);

private:
    enum class Rule : uint8_t
    {
        kBool,
        kFloat,
        kInt,
        kScalar,
        kMinScalar,
        kColor,
        kRange,
        kCustom,
    };
    struct Row
    {
        std::string name;
        Rule rule;
        ParticlePropertyType type;
        float low;
        float high;
        Locate field;
        int arg; // the row's own argument of its locator (a slot, a component)
        CustomGet get;
        CustomSet set;
    };
    void Add(std::string name, Rule rule, ParticlePropertyType type, float low, float high, Locate field, int arg);

    std::vector<Row> m_Rows;
    bool m_SyncRenderJobs;
};

// A locator of a field of the system's modules: PARTICLE_FIELD(clampVelocity.drag).
#define PARTICLE_FIELD(member) \
    +[](ParticleSystem& system, int) -> void* { return &system.GetModules().member; }
