// Particle systems described in JSON: the main settings and modules read under their stored
// names, written as a prefab and read back by the engine for inspect, whose text and JSON agree;
// a description with a wrong field is refused with the file, the field and the reason.
#include <gtest/gtest.h>
#include <filesystem>
#include <string>
#include <vector>
#include "DataBuilder/ParticleContent.h"
#include "DataBuilder/ParticleSystemDescription.h"
#include "DataBuilder/ParticleSystemInspector.h"
#include "DataBuilder/SerializedFileWriter.h"
#include "DataBuilder/TypeTreeStreamWalker.h"
#include "Modules/ParticleSystem/ParticleSystem.h"
#include "Platform/Foundation/RapidJson.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/TransferFunctions.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Testing/ObjectModelTestRuntime.h"

namespace
{
// Gives each test a particle system on its own game object, with one helper that reads a
// description into it and one that takes it through its stored form to the inspector's text and
// JSON.
class ParticleSystemDescriptionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        StartObjectModelForTests();
        m_Object = CreateGameObject("Test", "Transform", nullptr);
        // A particle system is a component, so it is added to an object rather than created alone.
        // The cast gives null if the component is missing or of another type.
        m_System = dynamic_cast<ParticleSystem*>(AddComponent(*m_Object, "ParticleSystem"));
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use
        // m_System without checking it.
        ASSERT_NE(m_System, nullptr);
    }
    // Destroying the object takes its components with it, so m_System is not destroyed separately.
    void TearDown() override { DestroyObjectHighLevel(m_Object); }
    bool Read(const std::string& text)
    {
        // Only the error is cleared here. The system is not reset by this helper, so a test that
        // reads several texts uses the same system for each of them.
        m_Error.clear();
        return ReadParticleSystemDescription(text, "flash.json", "flash", *m_System, m_Name, m_Error);
    }
    // The system through its stored form and back, as inspect reads it.
    void Inspect(std::string& text, std::string& json, bool bigEndian)
    {
        // The layout and the bytes are made by the same VirtualTransfer, first with the tree
        // generator and then with the writer, so the two agree field by field.
        TypeTree tree;
        {
            TypeTreeGenerate generate(tree);
            m_System->VirtualTransfer(generate);
        }
        // The writer always writes the machine's byte order; files of the other order are swapped
        // field by field through the type tree afterwards, as the file writer does.
        BinaryWrite writer;
        m_System->VirtualTransfer(writer);
        // A copy is taken because the swap below works in place.
        std::vector<uint8_t> bytes(writer.GetData(), writer.GetData() + writer.GetSize());
        std::string error;
        if (bigEndian)
        {
            // The swap needs the tree to know the width of each field. A fatal assertion leaves
            // only this helper, not the calling test, which then sees empty strings and fails its
            // own checks.
            ASSERT_TRUE(SwapTypeTreeStream(tree, bytes.data(), bytes.size(), &error)) << error;
        }
        // The flag must match the order the bytes are in now: true after the swap, false without
        // it.
        ASSERT_TRUE(DescribeStoredParticleSystem(tree, bytes.data(), bytes.size(), bigEndian, text, json));
    }
    GameObject* m_Object = nullptr;
    ParticleSystem* m_System = nullptr;
    std::string m_Name, m_Error;
};

// Two tests share this description, one for the settings in memory and one for the inspector, so a
// changed value has to be changed in both. It mixes plain numbers, twoConstants, a curve and a
// gradient, to take the different forms of a value through the reader.
const char* const kFlash = R"({"name": "Flash",
    "main": {"lengthInSec": 0.5, "looping": false, "randomSeed": 99, "stopAction": 3},
    "InitialModule": {"startLifetime": {"minMaxState": "twoConstants", "minScalar": 0.1, "scalar": 0.2},
                      "startColor": {"minMaxState": "gradient", "maxGradient": {
                          "colorKeys": [{"time": 0, "color": [1, 1, 0]}, {"time": 1, "color": [1, 0, 0]}],
                          "alphaKeys": [{"time": 0, "alpha": 1}, {"time": 0.5, "alpha": 0.5}, {"time": 1, "alpha": 0}]}},
                      "startSize": {"minMaxState": "curve", "scalar": 2,
                                    "maxCurve": [{"time": 0, "value": 0}, {"time": 1, "value": 1}]},
                      "maxNumParticles": 30},
    "EmissionModule": {"rateOverTime": 0,
                       "m_Bursts": [{"time": 0, "countCurve": 12}, {"time": 0.25, "countCurve": 4, "cycleCount": 3,
                                     "repeatInterval": 0.05, "probability": 0.5}]},
    "UVModule": {"enabled": true, "tilesX": 4, "tilesY": 2, "rowIndex": 1, "animationType": 1, "rowMode": 0},
    "NoiseModule": {"enabled": true, "strength": {"minMaxState": "twoConstants", "minScalar": 0.5, "scalar": 1.5},
                    "frequency": 0.8, "octaves": 3, "quality": 1, "damping": false, "scrollSpeed": 0.25,
                    "sizeAmount": 0.4},
    "ExternalForcesModule": {"enabled": true, "multiplierCurve": 2, "influenceMask": 12},
    "ShapeModule": {"enabled": false},
    "LightsModule": {"enabled": true, "ratio": 0.25, "randomDistribution": false, "intensity": false,
                     "rangeCurve": {"minMaxState": "twoConstants", "scalar": 3, "minScalar": 1}, "maxLights": 4}})";
} // namespace

TEST_F(ParticleSystemDescriptionTest, TheSettingsOfEveryModuleAreRead)
{
    ASSERT_TRUE(Read(kFlash)) << m_Error;
    // The name comes from the text's "name" field, "Flash", and not from the lower-case "flash"
    // that Read passes in.
    EXPECT_EQ(m_Name, "Flash");
    const ParticleSystemReadOnlyState& main = m_System->GetReadOnlyState();
    EXPECT_EQ(main.lengthInSec, 0.5f);
    EXPECT_FALSE(main.looping);
    // The description does not name autoRandomSeed; giving a randomSeed is enough to fix the seed.
    EXPECT_FALSE(main.autoRandomSeed);
    EXPECT_EQ(main.randomSeed, 99u);
    EXPECT_EQ(main.stopAction, 3);
    const ParticleSystemModules& modules = m_System->GetModules();
    EXPECT_EQ(modules.initial.startLifetime.GetMode(), kMinMaxStateTwoScalars);
    // In a twoConstants value, minScalar is the lower end and scalar the upper. The exact
    // comparison works because the setting is kept as a float, like the literal 0.1f.
    EXPECT_EQ(modules.initial.startLifetime.minScalar, 0.1f);
    // The gradient is checked for null before its keys are counted, since it is reached through a
    // pointer.
    ASSERT_NE(modules.initial.startColor.FindMaxGradient(), nullptr);
    EXPECT_EQ(modules.initial.startColor.FindMaxGradient()->GetNumAlphaKeys(), 3);
    EXPECT_EQ(modules.initial.startSize.GetMode(), kMinMaxStateCurve);
    // Reading also has to leave the curve prepared for evaluation, not just hold its keys.
    EXPECT_TRUE(modules.initial.startSize.IsOptimized());
    // The curve rises from 0 to 1, so it is 0.5 at half time; times the scalar of 2 this gives 1.
    EXPECT_EQ(modules.initial.startSize.Evaluate(0.5f, 0.0f), 1.0f);
    EXPECT_EQ(modules.initial.maxNumParticles, 30);
    const ParticleSystemEmissionData& emission = modules.emission.GetEmissionData();
    // A fatal check, because the lines below index the second burst.
    ASSERT_EQ(emission.m_BurstCount, 2);
    EXPECT_EQ(emission.m_Bursts[1].cycleCount, 3);
    EXPECT_EQ(emission.m_Bursts[1].probability, 0.5f);
    EXPECT_TRUE(modules.uv.enabled);
    EXPECT_EQ(modules.uv.rowIndex, 1);
    EXPECT_TRUE(modules.noise.enabled);
    EXPECT_EQ(modules.noise.strength.GetMode(), kMinMaxStateTwoScalars);
    EXPECT_EQ(modules.noise.frequency, 0.8f);
    EXPECT_EQ(modules.noise.octaves, 3);
    EXPECT_EQ(modules.noise.quality, 1);
    EXPECT_FALSE(modules.noise.damping);
    EXPECT_EQ(modules.noise.sizeAmount.scalar, 0.4f);
    EXPECT_TRUE(modules.externalForces.enabled);
    // A plain number in the text, here 2, is read as a constant whose value is in scalar.
    EXPECT_EQ(modules.externalForces.multiplierCurve.scalar, 2.0f);
    // The mask has one bit per layer: 12 is 4 + 8, so layers 2 and 3.
    EXPECT_EQ(modules.externalForces.influenceMask.m_Bits, 12u);
    EXPECT_FALSE(modules.shape.enabled);
    EXPECT_TRUE(modules.lights.enabled);
    EXPECT_EQ(modules.lights.ratio, 0.25f);
    EXPECT_FALSE(modules.lights.randomDistribution);
    // In this module "intensity" is a switch and not an amount, which is why it is compared with
    // false.
    EXPECT_FALSE(modules.lights.intensity);
    // The description leaves "color" out, so this checks that a field not named keeps its default
    // beside fields that are set.
    EXPECT_TRUE(modules.lights.color);
    EXPECT_EQ(modules.lights.rangeCurve.minScalar, 1.0f);
    EXPECT_EQ(modules.lights.maxLights, 4);
}

TEST_F(ParticleSystemDescriptionTest, InspectTextAndJsonAgree)
{
    ASSERT_TRUE(Read(kFlash)) << m_Error;
    // The same expectations hold for both byte orders, so a field that is swapped wrongly or left
    // unswapped shows up as a wrong number in the second round.
    for (bool bigEndian : {false, true})
    {
        std::string text, json;
        Inspect(text, json, bigEndian);
        EXPECT_NE(text.find("duration 0.5, not looping"), std::string::npos) << text;
        EXPECT_NE(text.find("fixed seed, seed 99"), std::string::npos) << text;
        // Bursts are numbered from 0, so this is the second one. Its countCurve was written as a
        // plain 4 and is shown as a constant.
        EXPECT_NE(text.find("burst 1: at 0.25, count constant 4, cycles 3, interval 0.05, probability 0.5"),
                  std::string::npos)
            << text;
        // A curve is summed up by its scalar and its number of keys, and the keys themselves are
        // not listed here.
        EXPECT_NE(text.find("size curve x2 (2 keys)"), std::string::npos) << text;
        EXPECT_NE(text.find("ShapeModule off"), std::string::npos) << text;
        EXPECT_NE(text.find("NoiseModule on: strength twoConstants 0.5..1.5, all axes, frequency 0.8, not damped, "
                            "octaves 3"),
                  std::string::npos)
            << text;
        EXPECT_NE(text.find("ExternalForcesModule on: multiplier constant 2, filter 0, layers 12"), std::string::npos)
            << text;
        EXPECT_NE(text.find("tiles 4, by 2, animation 1, row 1, row mode 0"), std::string::npos) << text;
        EXPECT_NE(text.find("LightsModule on: ratio 0.25, at intervals, particle colour, size scales range, alpha "
                            "ignored, range twoConstants 1..3, intensity constant 1, at most 4"),
                  std::string::npos)
            << text;

        rapidjson::Document document;
        document.Parse(json.c_str());
        ASSERT_FALSE(document.HasParseError()) << json;
        EXPECT_EQ(document["main"]["lengthInSec"].GetDouble(), 0.5);
        EXPECT_EQ(document["main"]["randomSeed"].GetInt64(), 99);
        const rapidjson::Value& modules = document["modules"];
        // The list holds modules that are off as well: ShapeModule is disabled and still has its
        // place at index 1. The fixed indices used below depend on that, so a module added in the
        // middle would shift them.
        ASSERT_EQ(modules.Size(), 22u);
        EXPECT_STREQ(modules[20]["module"].GetString(), "TrailModule");
        EXPECT_STREQ(modules[2]["module"].GetString(), "EmissionModule");
        const rapidjson::Value& bursts = modules[2]["m_Bursts"];
        ASSERT_EQ(bursts.Size(), 2u);
        EXPECT_EQ(bursts[1]["cycleCount"].GetInt64(), 3);
        EXPECT_EQ(bursts[1]["countCurve"]["scalar"].GetDouble(), 4.0);
        EXPECT_STREQ(modules[0]["startSize"]["minMaxState"].GetString(), "curve");
        EXPECT_EQ(modules[0]["startSize"]["maxCurveKeys"].GetUint64(), 2u);
        // In the inspector's JSON, alphaKeys is the number of keys, while in a description it is
        // the list of them.
        EXPECT_EQ(modules[0]["startColor"]["maxGradient"]["alphaKeys"].GetInt(), 3);
        EXPECT_FALSE(modules[1]["enabled"].GetBool());
        EXPECT_EQ(modules[6]["rowIndex"].GetInt64(), 1);
        EXPECT_STREQ(modules[19]["module"].GetString(), "LightsModule");
        EXPECT_EQ(modules[19]["maxLights"].GetInt64(), 4);
        EXPECT_FALSE(modules[19]["randomDistribution"].GetBool());
        EXPECT_STREQ(modules[12]["module"].GetString(), "NoiseModule");
        EXPECT_EQ(modules[12]["quality"].GetInt64(), 1);
        // The value went through a float. 0.4f widened to a double is about 0.400000006, not 0.4,
        // so the expected value has to take the same way. Values such as 0.5 are exact in both and
        // need no cast.
        EXPECT_EQ(modules[12]["sizeAmount"]["scalar"].GetDouble(), double(0.4f));
        EXPECT_EQ(modules[10]["influenceMask"].GetInt64(), 12);
    }
}

TEST_F(ParticleSystemDescriptionTest, TheShapeIsReadAndInspected)
{
    // Radius is given as an object with a mode, a spread and a speed, and arc as a plain number,
    // so both ways of writing such a value are read.
    ASSERT_TRUE(Read(R"({"ShapeModule": {"type": "donut", "radius": {"value": 2, "mode": "loop", "spread": 0.25,
        "speed": 3}, "arc": 180, "donutRadius": 0.5, "radiusThickness": 0.3, "rotation": [90, 0, 0],
        "scale": [1, 2, 3], "randomDirectionAmount": 0.5, "alignToDirection": true}})"))
        << m_Error;
    const ShapeModule& shape = m_System->GetModules().shape;
    // The description does not say "enabled"; a shape that is described without it is on.
    EXPECT_TRUE(shape.enabled);
    EXPECT_EQ(kShapeDonut, shape.type);
    EXPECT_EQ(2.0f, shape.radius.value);
    EXPECT_EQ(kShapeModeLoop, shape.radius.mode);
    EXPECT_EQ(3.0f, shape.radius.speed.scalar);
    // The plain 180 ends up in the value of arc, the same place that radius fills from its "value"
    // field.
    EXPECT_EQ(180.0f, shape.arc.value);
    EXPECT_EQ(Vector3f(1, 2, 3), shape.m_Scale);
    for (bool bigEndian : {false, true})
    {
        std::string text, json;
        Inspect(text, json, bigEndian);
        // The text shows the stored number of the shape, 17 for a donut, while a description uses
        // its name. The mode is shown by name.
        EXPECT_NE(text.find("ShapeModule on: type 17, radius 2 (loop, spread 0.25, speed constant 3)"),
                  std::string::npos)
            << text;
        EXPECT_NE(text.find("rotation (90, 0, 0), scale (1, 2, 3)"), std::string::npos) << text;
        rapidjson::Document document;
        document.Parse(json.c_str());
        ASSERT_FALSE(document.HasParseError()) << json;
        // ShapeModule is second in the inspector's list. Its name is checked first, so that a
        // changed order is reported as such and not as wrong values.
        const rapidjson::Value& shapeJson = document["modules"][1];
        EXPECT_STREQ("ShapeModule", shapeJson["module"].GetString());
        // In the JSON, arc is written as an object even though the description gave a plain
        // number.
        EXPECT_EQ(180.0, shapeJson["arc"]["value"].GetDouble());
        EXPECT_EQ(0.5, shapeJson["donutRadius"].GetDouble());
        EXPECT_TRUE(shapeJson["alignToDirection"].GetBool());
    }
}

TEST_F(ParticleSystemDescriptionTest, MalformedDescriptionsAreRefusedNamingTheField)
{
    // Pairs a faulty description with a part of the error it must cause. Most entries give the
    // quoted path of the field, so the message has to point at the exact place.
    struct Case
    {
        const char* text;
        const char* field;
    };
    // Paths join names with dots and give list positions from 0, so the second key of a curve is
    // maxCurve[1]. Some cases break a rule between values: two keys at time 0.5, or row 9 of a
    // sheet with 4 rows. Others exceed a count, with nine bursts or nine colour keys. The
    // unfinished text checks that the reader, which does its own parsing, reports broken JSON as
    // an error.
    const Case cases[] = {
        {R"({"main": {"lengthInSec": 0.01}})", "\"main.lengthInSec\""},
        {R"({"main": {"simulationSpeed": 150}})", "\"main.simulationSpeed\""},
        {R"({"main": {"stopAction": 7}})", "\"main.stopAction\""},
        {R"({"main": {"speed": 1}})", "speed"},
        {R"({"Bogus": {}})", "\"Bogus\""},
        {R"({"InitialModule": {"startSize": {"minMaxState": "curve", "scalar": 1}}})",
         "\"InitialModule.startSize.maxCurve\""},
        {R"({"InitialModule": {"startSize": {"minMaxState": "wobbly"}}})", "\"InitialModule.startSize.minMaxState\""},
        {R"({"InitialModule": {"startSize": {"minMaxState": "curve", "maxCurve": [{"time": 0.5, "value": 1},
             {"time": 0.5, "value": 2}]}}})",
         "\"InitialModule.startSize.maxCurve[1].time\""},
        {R"({"InitialModule": {"startColor": [1, 1, 1]}})", "\"InitialModule.startColor\""},
        {R"({"InitialModule": {"startColor": {"minMaxState": "gradient", "maxGradient": {"colorKeys": [
             {"time": 0, "color": [1, 1, 1]}, {"time": 0.1, "color": [1, 1, 1]}, {"time": 0.2, "color": [1, 1, 1]},
             {"time": 0.3, "color": [1, 1, 1]}, {"time": 0.4, "color": [1, 1, 1]}, {"time": 0.5, "color": [1, 1, 1]},
             {"time": 0.6, "color": [1, 1, 1]}, {"time": 0.7, "color": [1, 1, 1]}, {"time": 0.8, "color": [1, 1, 1]}],
             "alphaKeys": [{"time": 0, "alpha": 1}, {"time": 1, "alpha": 1}]}}}})",
         "\"InitialModule.startColor.maxGradient.colorKeys\""},
        {R"({"EmissionModule": {"m_Bursts": [{"time": 7}]}})", "\"EmissionModule.m_Bursts[0].time\""},
        {R"({"EmissionModule": {"m_Bursts": [{"countCurve": -1}]}})", "\"EmissionModule.m_Bursts[0].countCurve\""},
        {R"({"EmissionModule": {"m_Bursts": [{}, {}, {}, {}, {}, {}, {}, {}, {}]}})", "\"EmissionModule.m_Bursts\""},
        {R"({"UVModule": {"tilesY": 4, "rowIndex": 9}})", "\"UVModule.rowIndex\""},
        {R"({"NoiseModule": {"enabled": true, "strenght": 2}})", "strenght"},
        {R"({"NoiseModule": {"octaves": 5}})", "\"NoiseModule.octaves\""},
        {R"({"NoiseModule": {"frequency": 0}})", "\"NoiseModule.frequency\""},
        {R"({"ExternalForcesModule": {"influenceList": []}})", "influenceList"},
        {R"({"ExternalForcesModule": {"multiplierCurve": -1}})", "\"ExternalForcesModule.multiplierCurve\""},
        {R"({"LightsModule": {"ratio": 1.5}})", "\"LightsModule.ratio\""},
        {R"({"LightsModule": {"maxLights": -1}})", "\"LightsModule.maxLights\""},
        {R"({"LightsModule": {"light": 3}})", "light"},
        {R"({"ShapeModule": {"type": "mesh"}})", "\"ShapeModule.type\""},
        {R"({"ShapeModule": {"angle": 120}})", "\"ShapeModule.angle\""},
        {R"({"ShapeModule": {"arc": {"value": 90, "mode": "sideways"}}})", "\"ShapeModule.arc.mode\""},
        {R"({"ShapeModule": {"radius": {"value": 1, "steps": 3}}})", "steps"},
        {R"({"ShapeModule": {"scale": [1, 2]}})", "\"ShapeModule.scale\""},
        {R"({"main": {"lengthInSec": 1)", "is not JSON"},
        {R"({"CollisionModule": {"quality": "best"}})", "\"CollisionModule.quality\""},
        {R"({"CollisionModule": {"m_Bounce": 3}})", "\"CollisionModule.m_Bounce\""},
        {R"({"TriggerModule": {"inside": "explode"}})", "\"TriggerModule.inside\""},
        {R"({"SubModule": {"subEmitters": [{"type": "death"}]}})", "\"SubModule.subEmitters[0].emitter\""},
        {R"({"SubModule": {"subEmitters": [{"emitter": "A", "type": "death", "inherit": ["smell"]}]}})",
         "\"SubModule.subEmitters[0].inherit[0]\""},
        {R"({"TrailModule": {"ratio": 2}})", "\"TrailModule.ratio\""},
    };
    // The checks are not fatal, so one run reports each case that goes wrong, with its text.
    for (const Case& c : cases)
    {
        EXPECT_FALSE(Read(c.text)) << c.text;
        // An error has to name the file as well as the field, so that it can be traced when many
        // descriptions are built together.
        EXPECT_NE(m_Error.find("flash.json"), std::string::npos) << m_Error;
        EXPECT_NE(m_Error.find(c.field), std::string::npos) << c.text << "\n" << m_Error;
    }
}

TEST_F(ParticleSystemDescriptionTest, TheGamesParticleSystemsBuildAsPrefabs)
{
    // The content's descriptions go through the builder into a writer in memory. What is checked
    // is the live objects and the list of built systems.
    SerializedFileWriter writer{SerializedFileWriter::Settings()};
    std::vector<int32_t> made;
    std::vector<BuiltParticleSystem> built;
    std::string error;
    // The result is kept and not asserted at once, because objects may have been made before a
    // failure, and they have to be destroyed first.
    const bool added = AddContentParticles(TEVRA_CONTENT_FOLDER_FOR_TESTS, writer, 10, made, built, error);
    // The muzzle flash (a cone burst in local space) needs no step: it runs in closed form, so
    // its bounds come from its settings and automatic culling pauses it while unseen. The others
    // take noise, world space, collisions or lights, which only stepping follows.
    for (const BuiltParticleSystem& system : built)
    {
        // The list holds instance IDs and not pointers, so each object is looked up, and the cast
        // checks that the ID belongs to a game object.
        const GameObject* object = dynamic_cast<GameObject*>(Object::IDToPointer(system.instanceID));
        ASSERT_NE(object, nullptr) << system.path;
        const ParticleSystem* particles = object->QueryComponent<ParticleSystem>();
        ASSERT_NE(particles, nullptr) << system.path;
        // The comparison works both ways: the muzzle flash must run in closed form, and any other
        // system that does so fails too. A setting that makes another effect simple enough would
        // therefore need a change here.
        EXPECT_EQ(particles->CanSimulateProcedurally(), system.path == "particles/muzzleflash") << system.path;
    }
    // Destroyed through the list of made objects rather than the list of built systems, before the
    // result is asserted below.
    for (int32_t id : made)
        DestroyObjectHighLevel(Object::IDToPointer(id));
    // Asserted here, with the objects already gone, so that a failed build leaves none of the
    // listed ones behind for later tests.
    ASSERT_TRUE(added) << error;
    std::vector<std::string> paths;
    for (const BuiltParticleSystem& system : built)
        paths.push_back(system.path);
    // These four paths have to be present, in any order; further effects may be added without a
    // change to this test.
    for (const char* needed : {"particles/muzzleflash", "particles/explosion", "particles/drilldust", "particles/smoke"})
        EXPECT_NE(std::find(paths.begin(), paths.end(), needed), paths.end()) << needed;
    EXPECT_EQ(built.size(), made.size());
    // Neighbouring prefabs lie three local IDs apart: if one has ID n, the next has n + 3. A
    // prefab that took more or fewer IDs would break the sequence. Starting at 1 leaves an empty
    // list or a single system without a comparison.
    for (size_t i = 1; i < built.size(); ++i)
        EXPECT_EQ(built[i].localID, built[i - 1].localID + 3);
}

TEST_F(ParticleSystemDescriptionTest, CollisionTriggerSubEmitterAndTrailSettingsAreReadAndInspected)
{
    const char* const description = R"({"name": "Sparks",
        "CollisionModule": {"enabled": true, "type": "world", "quality": "medium", "m_Bounce": 0.4,
                            "m_EnergyLossOnCollision": 0.25, "collisionMessages": true, "collidesWith": 5,
                            "radiusScale": 0.5},
        "TriggerModule": {"enabled": true, "inside": "callback", "exit": "kill"},
        "SubModule": {"enabled": true, "subEmitters": [
            {"emitter": "Puff", "type": "collision", "inherit": ["color", "size"], "emitProbability": 0.5},
            {"emitter": "Smoke", "type": "death"}]},
        "TrailModule": {"enabled": true, "ratio": 0.5, "lifetime": 0.3, "minVertexDistance": 0.1,
                        "textureMode": "tile", "worldSpace": true}})";
    // The sub-emitters are given by name, and the reader hands the names back in this list instead
    // of linking systems. Its order matches subEmitters, so "Puff" belongs to entry 0 and "Smoke"
    // to entry 1.
    std::vector<std::string> emitters;
    ASSERT_TRUE(ReadParticleSystemDescription(description, "sparks.json", "sparks", *m_System, m_Name, emitters,
                                              m_Error))
        << m_Error;
    const ParticleSystemModules& modules = m_System->GetModules();
    EXPECT_EQ(modules.collision.type, kParticleCollisionWorld);
    EXPECT_EQ(modules.collision.quality, kParticleCollisionMedium);
    EXPECT_FLOAT_EQ(modules.collision.m_Bounce.scalar, 0.4f);
    // Again one bit per layer: 5 is 1 + 4, so layers 0 and 2.
    EXPECT_EQ(modules.collision.collidesWith.m_Bits, 5u);
    EXPECT_EQ(modules.trigger.inside, kParticleTriggerCallback);
    EXPECT_EQ(modules.trigger.exit, kParticleTriggerKill);
    // Fatal, because both entries are indexed below.
    ASSERT_EQ(modules.sub.subEmitters.size(), 2u);
    EXPECT_EQ(emitters, (std::vector<std::string>{"Puff", "Smoke"}));
    EXPECT_EQ(modules.sub.subEmitters[0].type, kSubEmitterCollision);
    // The inherited properties are joined as bits: color and size together make 1 | 2 = 3, the
    // number the inspector shows as "inherits 3".
    EXPECT_EQ(modules.sub.subEmitters[0].properties, 1 | 2);
    EXPECT_FLOAT_EQ(modules.sub.subEmitters[0].emitProbability, 0.5f);
    EXPECT_EQ(modules.sub.subEmitters[1].type, kSubEmitterDeath);
    EXPECT_FLOAT_EQ(modules.trail.ratio, 0.5f);
    // "tile" is stored as the number 1.
    EXPECT_EQ(modules.trail.textureMode, 1);
    EXPECT_TRUE(modules.trail.worldSpace);
    for (bool bigEndian : {false, true})
    {
        std::string text, json;
        Inspect(text, json, bigEndian);
        // The inspector shows choices by number: type 1 is "world", and quality 1 further down is
        // "medium".
        EXPECT_NE(text.find("CollisionModule on: type 1, mode 0"), std::string::npos) << text;
        EXPECT_NE(text.find("bounce constant 0.4"), std::string::npos) << text;
        EXPECT_NE(text.find("quality 1"), std::string::npos) << text;
        // Inside is 2 for "callback" and exit is 1 for "kill". Outside and enter are not in the
        // description and show their default, 0.
        EXPECT_NE(text.find("TriggerModule on: inside 2, outside 0, enter 0, exit 1"), std::string::npos) << text;
        // No system has been linked to the entry, because the reader returned the name alone. The
        // text says so and does not fail on the empty link.
        EXPECT_NE(text.find("sub-emitter 0: type 1, inherits 3, probability 0.5, without a system"), std::string::npos)
            << text;
        EXPECT_NE(text.find("TrailModule on: mode 0, ratio 0.5"), std::string::npos) << text;
        rapidjson::Document document;
        document.Parse(json.c_str());
        ASSERT_FALSE(document.HasParseError()) << json;
        const rapidjson::Value& stored = document["modules"];
        // The indices are places in the inspector's module list: 16 for collision, 17 for trigger,
        // 18 for sub-emitters and 20 for trails.
        EXPECT_EQ(stored[16]["quality"].GetInt64(), 1);
        EXPECT_EQ(stored[17]["exit"].GetInt64(), 1);
        ASSERT_EQ(stored[18]["subEmitters"].Size(), 2u);
        // The second sub-emitter fires on death, stored as 2, while the first shows type 1 for
        // collision.
        EXPECT_EQ(stored[18]["subEmitters"][1]["type"].GetInt64(), 2);
        EXPECT_EQ(stored[20]["ratio"].GetDouble(), 0.5);
    }
}

TEST_F(ParticleSystemDescriptionTest, TheLifetimeModulesAreReadAndInspected)
{
    // The three force axes are all written as twoConstants, even z, whose ends are both 0. Axes in
    // different modes are refused, as the VelocityModule case at the end of this test shows. Two
    // modules are described but switched off, so their fields are read without being in use.
    const char* const kSmoke = R"({"name": "Smoke",
        "SizeModule": {"enabled": true, "curve": {"minMaxState": "curve", "scalar": 3,
                       "maxCurve": [{"time": 0, "value": 0.5}, {"time": 1, "value": 1}]}},
        "ColorModule": {"enabled": true, "gradient": {"minMaxState": "gradient", "maxGradient": {
            "colorKeys": [{"time": 0, "color": [1, 1, 1]}, {"time": 1, "color": [0.5, 0.5, 0.5]}],
            "alphaKeys": [{"time": 0, "alpha": 1}, {"time": 1, "alpha": 0}]}}},
        "ClampVelocityModule": {"enabled": true, "magnitude": 2, "dampen": 0.5, "drag": 0.25},
        "VelocityModule": {"enabled": true, "y": 1, "radial": 0.5, "speedModifier": 2},
        "ForceModule": {"enabled": true, "x": {"minMaxState": "twoConstants", "minScalar": -1, "scalar": 1},
                        "y": {"minMaxState": "twoConstants", "minScalar": 0, "scalar": 2},
                        "z": {"minMaxState": "twoConstants", "minScalar": 0, "scalar": 0},
                        "randomizePerFrame": true},
        "InheritVelocityModule": {"enabled": true, "m_Mode": 1, "m_Curve": 0.5},
        "RotationModule": {"enabled": true, "curve": 1.5},
        "SizeBySpeedModule": {"enabled": false, "range": [1, 4]},
        "RotationBySpeedModule": {"enabled": false, "range": [0, 2]},
        "ColorBySpeedModule": {"enabled": true, "range": [0, 8], "gradient": [1, 0.5, 0.25, 1]},
        "CustomDataModule": {"enabled": true, "mode0": 1, "vectorComponentCount0": 2, "vector0_1": 4,
                             "mode1": 2, "color1": [0, 1, 0, 1]}})";
    ASSERT_TRUE(Read(kSmoke)) << m_Error;
    const ParticleSystemModules& modules = m_System->GetModules();
    // As with the start size, the curve has to be prepared for evaluation once it is read.
    EXPECT_TRUE(modules.size.curve.IsOptimized());
    EXPECT_EQ(modules.clampVelocity.dampen, 0.5f);
    EXPECT_EQ(modules.velocity.speedModifier.scalar, 2.0f);
    EXPECT_TRUE(modules.force.randomizePerFrame);
    EXPECT_EQ(modules.inheritVelocity.m_Mode, 1);
    // The two numbers of a range are its lower and upper ends, kept together in one vector.
    EXPECT_EQ(modules.colorBySpeed.range, Vector2f(0.0f, 8.0f));
    // The first digit of "vector0_1" is the stream and the second the component, so the value
    // lands in vector[0][1].
    EXPECT_EQ(modules.customData.vector[0][1].scalar, 4.0f);
    // The number 2 given for mode1 selects colour for the second stream, while the first stream
    // uses mode 1 with two components.
    EXPECT_EQ(modules.customData.mode[1], kCustomDataColor);
    for (bool bigEndian : {false, true})
    {
        std::string text, json;
        Inspect(text, json, bigEndian);
        // The first "curve" is the field's label and the second its mode; x3 is the scalar that
        // multiplies the keys.
        EXPECT_NE(text.find("SizeModule on: one curve, curve curve x3 (2 keys)"), std::string::npos) << text;
        // The limit shown is the "magnitude" of the description, which is written there as a plain
        // 2.
        EXPECT_NE(text.find("ClampVelocityModule on: speed, limit constant 2, local space, dampen 0.5, drag constant 0.25"),
                  std::string::npos)
            << text;
        EXPECT_NE(text.find("InheritVelocityModule on: mode 1, share constant 0.5"), std::string::npos) << text;
        // The description gives no component count for this stream, so the 4 is not a value read
        // from it. The colour was given as a plain list and is shown as a single colour, not a
        // gradient.
        EXPECT_NE(text.find("stream 1: colour, components 4, colour color (0, 1, 0, 1)"), std::string::npos) << text;
        rapidjson::Document document;
        document.Parse(json.c_str());
        ASSERT_FALSE(document.HasParseError()) << json;
        const rapidjson::Value& m = document["modules"];
        EXPECT_STREQ(m[5]["module"].GetString(), "ColorModule");
        EXPECT_EQ(m[5]["gradient"]["maxGradient"]["alphaKeys"].GetInt(), 2);
        EXPECT_EQ(m[7]["speedModifier"]["scalar"].GetDouble(), 2.0);
        EXPECT_EQ(m[9]["randomizePerFrame"].GetBool(), true);
        // The inspector splits a range into separate fields; rangeMax is the second number, 8.
        EXPECT_EQ(m[15]["rangeMax"].GetDouble(), 8.0);
        // Component counts are listed per stream; stream 0 has the 2 given as
        // vectorComponentCount0.
        EXPECT_EQ(m[21]["streams"][0]["vectorComponentCount"].GetInt64(), 2);
    }
    struct Case
    {
        const char* text;
        const char* field;
    };
    // The cases cover values out of range, such as a dampen of 2 or five components, and names
    // that do not fit, such as "vector2_0", which would be a third stream. When velocity axes
    // differ in mode, the error names the module, because the fault lies between the fields and
    // not in one of them.
    const Case refused[] = {
        {R"({"ClampVelocityModule": {"dampen": 2}})", "\"ClampVelocityModule.dampen\""},
        {R"({"ClampVelocityModule": {"magnitude": -1}})", "\"ClampVelocityModule.magnitude\""},
        {R"({"InheritVelocityModule": {"m_Mode": 3}})", "\"InheritVelocityModule.m_Mode\""},
        {R"({"ColorBySpeedModule": {"range": [-1, 1]}})", "\"ColorBySpeedModule.range\""},
        {R"({"CustomDataModule": {"vectorComponentCount1": 5}})", "\"CustomDataModule.vectorComponentCount1\""},
        {R"({"CustomDataModule": {"vector2_0": 1}})", "\"CustomDataModule.vector2_0\""},
        {R"({"VelocityModule": {"x": 1, "y": {"minMaxState": "twoConstants", "scalar": 1}}})", "\"VelocityModule\""},
        {R"({"SizeModule": {"separateAxis": true}})", "separateAxis"},
    };
    // Read last, because these texts go into the same system whose settings were checked above.
    for (const Case& c : refused)
    {
        EXPECT_FALSE(Read(c.text)) << c.text;
        EXPECT_NE(m_Error.find(c.field), std::string::npos) << c.text << "\n" << m_Error;
    }
}
