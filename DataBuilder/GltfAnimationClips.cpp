/*
 * Builds one engine clip from each animation of a loaded glTF model. The node tree is first turned
 * into transform paths, which all the animations share; then each channel's sampler is read into
 * SamplerKeys, converted by FillCurve into engine keyframes, and stored as a curve under its
 * target's path. Linear rotations take a detour through FollowRotationArcs, which adds keys before
 * the slopes are computed. Any refusal travels up as false with a reason, and the clips made so
 * far are destroyed, so the caller's list grows only when the whole model succeeds.
 */
#include "DataBuilder/GltfAnimationClips.h"
#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <tiny_gltf.h>
#include "DataBuilder/GltfAccessorReader.h"
#include "DataBuilder/GltfModelLoading.h"
#include "Modules/Animation/AnimationClip.h"
#include "Runtime/BaseClasses/Object.h"

// Named apart from the other importers' helpers, which share compilation batches with these.
namespace gltf_clips
{
namespace
{
constexpr float kInfinity = std::numeric_limits<float>::infinity();
// The largest turn of one linear rotation segment the curve's component-wise interpolation
// follows without further keys: over 4 degrees it leaves the arc by less than 1e-5.
constexpr double kMostLinearTurn = 4.0 * 3.14159265358979323846 / 180.0;

bool Refuse(std::string& error, std::string reason)
{
    error = std::move(reason);
    return false;
}

// Every node's transform path, or why a node has none ("" when it has one).
struct NodePaths
{
    // Both lists are indexed by node. An empty path is valid (it is the single root itself), so
    // problems, not paths, tells whether a node can be targeted.
    std::vector<std::string> paths;
    std::vector<std::string> problems;
};

// Inverts the child lists into parent links, picks the scene's roots, then climbs from each node
// to its top to spell its path. A broken tree fails the whole model, while a node that merely
// cannot be named gets a problem text, which matters only if a channel targets that node.
bool FindNodePaths(const tinygltf::Model& model, NodePaths& out, std::string& error)
{
    const size_t count = model.nodes.size();
    std::vector<int> parent(count, -1);
    for (size_t n = 0; n < count; ++n)
        for (int child : model.nodes[n].children)
        {
            if (child < 0 || size_t(child) >= count)
                return Refuse(error, "node " + std::to_string(n) + " names child " + std::to_string(child) +
                                         ", which does not exist");
            // One parent at most keeps the climb below unambiguous. A child listed twice by the
            // same node is refused here too, and so is a node listing itself.
            if (parent[size_t(child)] != -1 || size_t(child) == n)
                return Refuse(error, "node " + std::to_string(child) + " is a child of more than one node");
            parent[size_t(child)] = int(n);
        }
    // The scene's roots: the default scene's, the first scene's, or every node without a parent.
    std::vector<int> roots;
    // With no default scene the first one counts; -1 means the model has no scenes at all, and the
    // parentless nodes then serve as roots.
    const int scene = model.defaultScene >= 0 ? model.defaultScene : (model.scenes.empty() ? -1 : 0);
    if (scene >= 0)
    {
        if (size_t(scene) >= model.scenes.size())
            return Refuse(error, "the default scene " + std::to_string(scene) + " does not exist");
        for (int root : model.scenes[size_t(scene)].nodes)
        {
            if (root < 0 || size_t(root) >= count)
                return Refuse(error, "scene " + std::to_string(scene) + " names node " + std::to_string(root) +
                                         ", which does not exist");
            // The climb below ends at a node without a parent and looks that node up among the
            // roots, so a root with a parent would never be found.
            if (parent[size_t(root)] != -1)
                return Refuse(error, "scene " + std::to_string(scene) + " names node " + std::to_string(root) +
                                         " as a root, but it is a child of node " +
                                         std::to_string(parent[size_t(root)]));
            roots.push_back(root);
        }
    }
    else
        for (size_t n = 0; n < count; ++n)
            if (parent[n] == -1)
                roots.push_back(int(n));
    std::vector<bool> isRoot(count, false);
    for (int root : roots)
        isRoot[size_t(root)] = true;
    // A single root is the object the clip plays on, so its name is left out of the paths; several
    // roots are children of that object and keep their names.
    const bool rootIsTheObject = roots.size() == 1;
    out.paths.assign(count, std::string());
    out.problems.assign(count, std::string());
    for (size_t n = 0; n < count; ++n)
    {
        // Runs from the node itself up to its topmost ancestor.
        std::vector<int> chain;
        int at = int(n);
        // A chain longer than the node count has gone round a cycle of children.
        while (at != -1 && chain.size() <= count)
        {
            chain.push_back(at);
            at = parent[size_t(at)];
        }
        // A tree of count nodes gives a chain of at most count entries, so one more proves a
        // cycle.
        if (chain.size() > count)
            return Refuse(error, "node " + std::to_string(n) + " is its own ancestor");
        if (!isRoot[size_t(chain.back())])
        {
            out.problems[n] = "lies outside the model's scene";
            continue;
        }
        // The root is the last entry. Dropping it also exempts its name from the check below, so a
        // single root may be unnamed.
        if (rootIsTheObject)
            chain.pop_back();
        std::string path;
        // Walks from the top down. For a node Tip under Barrel under a single root, the chain is
        // Tip, Barrel, root; the root has been dropped, and the path becomes "Barrel/Tip".
        for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        {
            const std::string& name = model.nodes[size_t(*it)].name;
            if (name.empty() || name.find('/') != std::string::npos)
            {
                out.problems[n] = "has node " + std::to_string(*it) + " on its path, whose name " +
                                  (name.empty() ? std::string("is empty") : "'" + name + "' holds a '/'");
                break;
            }
            // The slash goes in front of each name but the first, so a path never starts with one.
            path += (path.empty() ? "" : "/") + name;
        }
        if (out.problems[n].empty())
            out.paths[n] = path;
    }
    return true;
}

enum class Interpolation
{
    kLinear,
    kStep,
    kCubic,
};

// One sampler read: its key times and, per key, the value and the in- and out-tangents (as glTF
// gives them for cubic splines; unused otherwise).
struct SamplerKeys
{
    // Decides which of the arrays below carry meaning and how FillCurve sets the slopes.
    Interpolation interpolation = Interpolation::kLinear;
    std::vector<double> times;
    int components = 0;
    // Flat arrays with components values to a key: component i of key k is at k * components + i.
    std::vector<double> values, inTangents, outTangents;
};

// Reads and checks one sampler so that the curve code can rely on it: at least one key, strictly
// rising times, and exactly one value (three for cubic splines) per key. The rotation flag selects
// four components instead of three and the wider set of storage types.
bool ReadSampler(const tinygltf::Model& model, const tinygltf::AnimationSampler& sampler, const std::string& where,
                 bool rotation, SamplerKeys& keys, std::string& error)
{
    if (sampler.interpolation == "LINEAR")
        keys.interpolation = Interpolation::kLinear;
    else if (sampler.interpolation == "STEP")
        keys.interpolation = Interpolation::kStep;
    else if (sampler.interpolation == "CUBICSPLINE")
        keys.interpolation = Interpolation::kCubic;
    else
        return Refuse(error, where + " has the unknown interpolation '" + sampler.interpolation + "'");
    GltfAccessorReader reader(model);
    // The reader accepts any component type, so this test has to be made here. An index out of
    // range skips it and is refused by Read just below, with the reader's own message.
    if (sampler.input >= 0 && size_t(sampler.input) < model.accessors.size() &&
        model.accessors[size_t(sampler.input)].componentType != TINYGLTF_COMPONENT_TYPE_FLOAT)
        return Refuse(error, where + " input: accessor " + std::to_string(sampler.input) + " has component type " +
                                 std::to_string(model.accessors[size_t(sampler.input)].componentType) +
                                 " where key times are floats (5126)");
    if (!reader.Read(sampler.input, where + " input", 1, keys.times, error))
        return false;
    if (keys.times.empty())
        return Refuse(error, where + " input: accessor " + std::to_string(sampler.input) + " holds no key times");
    // Strictly rising times also keep AddLinearKeys from dividing by zero, since it divides by the
    // time between neighbours.
    for (size_t k = 1; k < keys.times.size(); ++k)
        if (!(keys.times[k] > keys.times[k - 1]))
            return Refuse(error, where + " input: key " + std::to_string(k) + " at " + std::to_string(keys.times[k]) +
                                     " s does not come after key " + std::to_string(k - 1) + " at " +
                                     std::to_string(keys.times[k - 1]) + " s");
    keys.components = rotation ? 4 : 3;
    if (sampler.output >= 0 && size_t(sampler.output) < model.accessors.size())
    {
        const tinygltf::Accessor& output = model.accessors[size_t(sampler.output)];
        // Rotations may also be stored as normalized integers; everything else is floats.
        const int type = output.componentType;
        // The normalized flag is required for integers: without it the reader would return raw
        // values such as 32767 instead of 1.
        const bool allowed = type == TINYGLTF_COMPONENT_TYPE_FLOAT ||
                             (rotation && output.normalized &&
                              (type == TINYGLTF_COMPONENT_TYPE_BYTE || type == TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE ||
                               type == TINYGLTF_COMPONENT_TYPE_SHORT || type == TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT));
        if (!allowed)
            return Refuse(error, where + " output: accessor " + std::to_string(sampler.output) +
                                     " has component type " + std::to_string(type) +
                                     (rotation ? " where rotations are floats or normalized integers"
                                               : " where translations and scales are floats (5126)"));
    }
    std::vector<double> output;
    if (!reader.Read(sampler.output, where + " output", keys.components, output, error))
        return false;
    const size_t n = keys.times.size();
    const size_t perKey = keys.interpolation == Interpolation::kCubic ? 3 : 1;
    // Cubic splines store three elements per key, so 5 keys need 15 elements. This equality is
    // what keeps the indexing of output below in range.
    if (reader.GetCount() != n * perKey)
        return Refuse(error, where + " output: accessor " + std::to_string(sampler.output) + " holds " +
                                 std::to_string(reader.GetCount()) + " elements for " + std::to_string(n) + " keys (" +
                                 std::to_string(n * perKey) + " needed)");
    const size_t c = size_t(keys.components);
    keys.values.resize(n * c);
    // Tangents are sized for every interpolation but stay zero unless the sampler is cubic.
    keys.inTangents.assign(n * c, 0.0);
    keys.outTangents.assign(n * c, 0.0);
    for (size_t k = 0; k < n; ++k)
        for (size_t i = 0; i < c; ++i)
        {
            if (perKey == 1)
                keys.values[k * c + i] = output[k * c + i];
            else
            {
                // Each cubic key is stored as in-tangent, value, out-tangent. For component 1 of
                // key 2 in a rotation these sit at 6 * 4 + 1 = 25, 7 * 4 + 1 = 29 and 8 * 4 + 1 =
                // 33.
                keys.inTangents[k * c + i] = output[(3 * k) * c + i];
                keys.values[k * c + i] = output[(3 * k + 1) * c + i];
                keys.outTangents[k * c + i] = output[(3 * k + 2) * c + i];
            }
        }
    return true;
}

// Converts the doubles at v to the curve's value type, in the order x, y, z (and w). The
// specialization fixes how many are read, so T has to match the component count of the keys.
template <class T>
T ValueOf(const double* v);
template <>
Vector3f ValueOf<Vector3f>(const double* v)
{
    return Vector3f(float(v[0]), float(v[1]), float(v[2]));
}
template <>
Quaternionf ValueOf<Quaternionf>(const double* v)
{
    return Quaternionf(float(v[0]), float(v[1]), float(v[2]), float(v[3]));
}

// A value with the same number in every component; FillCurve uses it for the infinite slopes of
// step keys.
template <class T>
T Filled(float value);
template <>
Vector3f Filled<Vector3f>(float value)
{
    return Vector3f(value, value, value);
}
template <>
Quaternionf Filled<Quaternionf>(float value)
{
    return Quaternionf(value, value, value, value);
}

// Keys (times and values, c components each) with straight tangents between them.
template <class T>
void AddLinearKeys(const std::vector<double>& times, const std::vector<double>& values, size_t c,
                   std::vector<KeyframeTpl<T>>& keys)
{
    // Gives both ends of a segment the slope of the line between them, which reduces the Hermite
    // curve to that line. Keys of 1 at 0 s and 5 at 2 s get a slope of (5 - 1) / 2 = 2 leaving the
    // first and entering the second.
    const size_t n = times.size();
    for (size_t k = 0; k < n; ++k)
    {
        KeyframeTpl<T> key{float(times[k]), ValueOf<T>(&values[k * c])};
        // The first key's in-slope and the last key's out-slope have no neighbour to come from and
        // stay 0; a single key has both at 0.
        std::vector<double> in(c, 0.0), out(c, 0.0);
        for (size_t i = 0; i < c; ++i)
        {
            if (k > 0)
                in[i] = (values[k * c + i] - values[(k - 1) * c + i]) / (times[k] - times[k - 1]);
            if (k + 1 < n)
                out[i] = (values[(k + 1) * c + i] - values[k * c + i]) / (times[k + 1] - times[k]);
        }
        key.inSlope = ValueOf<T>(in.data());
        key.outSlope = ValueOf<T>(out.data());
        keys.push_back(key);
    }
}

// A linear rotation channel as glTF plays it: spherical interpolation the shorter way between
// neighbouring keys, with keys added along the arc of any segment that turns too far for the
// curve's component-wise interpolation to follow.
void FollowRotationArcs(const SamplerKeys& source, std::vector<double>& times, std::vector<double>& values)
{
    // Works on a copy in three passes: normalize, choose signs, then emit keys. The order matters,
    // because the angle taken from the dot product is right only for unit quaternions on the same
    // side.
    const size_t n = source.times.size();
    std::vector<double> q(source.values);
    for (size_t k = 0; k < n; ++k)
    {
        double* v = &q[k * 4];
        const double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2] + v[3] * v[3]);
        // A quaternion of length 0 is left as it is, since dividing by its length would give NaN.
        if (length > 0.0)
            for (int i = 0; i < 4; ++i)
                v[i] /= length;
    }
    // q and -q are the same rotation, and a negative dot product means the longer way round. The
    // pass must run in key order: each key is compared with its predecessor after that one may
    // have been flipped, so a change of sign carries on down the sequence.
    for (size_t k = 1; k < n; ++k)
    {
        double* a = &q[(k - 1) * 4];
        double* b = &q[k * 4];
        if (a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3] < 0.0)
            for (int i = 0; i < 4; ++i)
                b[i] = -b[i];
    }
    times.clear();
    values.clear();
    for (size_t k = 0; k < n; ++k)
    {
        if (k > 0)
        {
            const double* a = &q[(k - 1) * 4];
            const double* b = &q[k * 4];
            // Rounding can lift the dot product of two equal unit quaternions just above 1, where
            // acos gives NaN.
            const double dot = std::min(1.0, a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3]);
            const double half = std::acos(dot); // half the turn
            // A turn of 90 degrees gives 90 / 4 = 22.5, so 23 pieces and 22 added keys. A turn
            // under the limit gives one piece and equal keys give none; the loop then adds
            // nothing, which also keeps the division by sin(half) away from half = 0.
            const int pieces = int(std::ceil(2.0 * half / kMostLinearTurn));
            for (int p = 1; p < pieces; ++p)
            {
                const double t = double(p) / pieces;
                const double s = std::sin(half);
                // Spherical interpolation weights: the results stay on the arc at unit length and
                // advance by equal angles, matching the equal time steps of the added keys.
                const double wa = std::sin((1.0 - t) * half) / s;
                const double wb = std::sin(t * half) / s;
                times.push_back(source.times[k - 1] + t * (source.times[k] - source.times[k - 1]));
                for (int i = 0; i < 4; ++i)
                    values.push_back(wa * a[i] + wb * b[i]);
            }
        }
        // The source keys keep their own times, so the added keys fall strictly between them and
        // the times go on rising.
        times.push_back(source.times[k]);
        for (int i = 0; i < 4; ++i)
            values.push_back(q[k * 4 + size_t(i)]);
    }
}

// Turns the sampler's keys into a finished curve. T must agree with the sampler: a quaternion for
// rotation, a three-component vector otherwise.
template <class T>
void FillCurve(const SamplerKeys& source, bool rotation, AnimationCurveTpl<T>& curve)
{
    const size_t c = size_t(source.components);
    const size_t n = source.times.size();
    std::vector<KeyframeTpl<T>> keys;
    if (source.interpolation == Interpolation::kLinear)
    {
        if (rotation)
        {
            std::vector<double> times, values;
            // Slopes are computed afterwards over the denser keys, so each short piece gets its
            // own straight tangent.
            FollowRotationArcs(source, times, values);
            AddLinearKeys(times, values, c, keys);
        }
        else
            AddLinearKeys(source.times, source.values, c, keys);
    }
    else
        for (size_t k = 0; k < n; ++k)
        {
            KeyframeTpl<T> key{float(source.times[k]), ValueOf<T>(&source.values[k * c])};
            // Both sides are set, so the value holds whether a segment is judged by the key it
            // leaves or the one it enters.
            if (source.interpolation == Interpolation::kStep)
                key.inSlope = key.outSlope = Filled<T>(kInfinity);
            else
            {
                key.inSlope = ValueOf<T>(&source.inTangents[k * c]);
                key.outSlope = ValueOf<T>(&source.outTangents[k * c]);
            }
            keys.push_back(key);
        }
    // The keys are replaced as a whole and the cache is invalidated last, once keys and clamping
    // are both in place.
    curve.Assign(keys.data(), keys.data() + keys.size());
    curve.SetPreInfinityInternal(kInfinityClamp);
    curve.SetPostInfinityInternal(kInfinityClamp);
    curve.InvalidateCache();
}

// Fills clip from animation a, one curve per channel. The checks on the channel come before its
// sampler is read, because the indices they cover are used directly afterwards. On failure the
// clip may already hold some curves; the caller destroys it.
bool BuildClip(const tinygltf::Model& model, size_t a, const NodePaths& nodes, const std::string& fallbackName,
               AnimationClip& clip, std::string& error)
{
    const tinygltf::Animation& animation = model.animations[a];
    const std::string here = "animation " + std::to_string(a);
    // Node and property pairs already seen. Two channels for the same pair would put two curves on
    // one property of one path.
    std::set<std::pair<int, std::string>> driven;
    for (size_t c = 0; c < animation.channels.size(); ++c)
    {
        const tinygltf::AnimationChannel& channel = animation.channels[c];
        const std::string where = here + " channel " + std::to_string(c);
        const bool rotation = channel.target_path == "rotation";
        if (channel.target_path != "translation" && !rotation && channel.target_path != "scale")
            return Refuse(error, where + " drives '" + channel.target_path +
                                     "', where clips take translation, rotation and scale");
        if (channel.target_node < 0 || size_t(channel.target_node) >= model.nodes.size())
            return Refuse(error, where + " targets node " + std::to_string(channel.target_node) +
                                     ", which does not exist");
        const size_t node = size_t(channel.target_node);
        // A node without a usable path fails the model only here, when something animates it.
        if (!nodes.problems[node].empty())
            return Refuse(error, where + " targets node " + std::to_string(node) + ", which " + nodes.problems[node]);
        if (!driven.insert({channel.target_node, channel.target_path}).second)
            return Refuse(error, where + " drives the " + channel.target_path + " of node " + std::to_string(node) +
                                     " a second time");
        if (channel.sampler < 0 || size_t(channel.sampler) >= animation.samplers.size())
            return Refuse(error, where + " names sampler " + std::to_string(channel.sampler) +
                                     ", which does not exist");
        SamplerKeys keys;
        if (!ReadSampler(model, animation.samplers[size_t(channel.sampler)],
                         here + " sampler " + std::to_string(channel.sampler), rotation, keys, error))
            return false;
        if (rotation)
        {
            QuaternionCurve curve;
            curve.path = nodes.paths[node].c_str();
            FillCurve(keys, true, curve.curve);
            clip.GetRotationCurves().push_back(curve);
        }
        else
        {
            Vector3Curve curve;
            curve.path = nodes.paths[node].c_str();
            FillCurve(keys, false, curve.curve);
            (channel.target_path == "scale" ? clip.GetScaleCurves() : clip.GetPositionCurves()).push_back(curve);
        }
    }
    // An unnamed animation in "Mech.gltf" is called "Mech" when it is the only one; among several,
    // the unnamed one at index 1 becomes "Mech 1". Indices start at 0 and count named animations
    // as well.
    const std::string name = !animation.name.empty() ? animation.name
                             : model.animations.size() == 1 ? fallbackName
                                                            : fallbackName + " " + std::to_string(a);
    clip.SetName(name.c_str());
    clip.SetLegacy(true);
    return true;
}

// All or nothing: clips collect in a local list and reach the caller's only at the end. A model
// without animations succeeds and adds none, provided its node tree is sound.
bool BuildClipsFromModel(const tinygltf::Model& model, const std::string& fallbackName,
                         std::vector<AnimationClip*>& clips, std::string& error)
{
    NodePaths nodes;
    if (!FindNodePaths(model, nodes, error))
        return false;
    std::vector<AnimationClip*> made;
    for (size_t a = 0; a < model.animations.size(); ++a)
    {
        AnimationClip* clip = CreateObjectFromCode<AnimationClip>(kMemAnimation);
        // Listed before it is filled, so that the cleanup below also destroys the clip that
        // failed.
        made.push_back(clip);
        if (!BuildClip(model, a, nodes, fallbackName, *clip, error))
        {
            for (AnimationClip* unmade : made)
                DestroySingleObject(unmade);
            return false;
        }
        // The range and the states' view of the clip follow the curves just filled.
        clip->AwakeFromLoad(kAwakeFromLoadFromCode);
    }
    // Appended after whatever the list already holds; from here on the caller has to destroy them.
    clips.insert(clips.end(), made.begin(), made.end());
    return true;
}
} // namespace
} // namespace gltf_clips

// The model lives only for this call. If loading fails, building is skipped and the loader's
// reason stands in error.
bool BuildClipsFromGltf(const std::string& path, std::vector<AnimationClip*>& clips, std::string& error)
{
    tinygltf::Model model;
    return LoadGltfModel(path, model, error) && gltf_clips::BuildClipsFromModel(model, GltfModelFileStem(path), clips, error);
}

// Bytes carry no file name, so unnamed animations are called "Model", with their index when there
// are several.
bool BuildClipsFromGltfBytes(const uint8_t* bytes, size_t size, const std::string& baseFolder,
                             std::vector<AnimationClip*>& clips, std::string& error)
{
    tinygltf::Model model;
    return LoadGltfModelFromBytes(bytes, size, baseFolder, model, error) &&
           gltf_clips::BuildClipsFromModel(model, "Model", clips, error);
}
