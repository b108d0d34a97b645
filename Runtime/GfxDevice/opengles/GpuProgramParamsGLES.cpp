/*
 * Reads the parameters of a linked GL program, then keeps and sends the values of its plain
 * uniforms. Reflector turns the names and types GL reports into records in GpuProgramParameters
 * and puts GL-specific details into GlslReflectionGLES. From both, UniformValueCacheGLES::Build
 * lays out one entry per plain value; ApplyValues decodes a prepared byte stream into that cache
 * or into constant buffers, and Flush sends the entries whose stamp is recent enough. A value's
 * position in GetValueParams ties these steps together, so the parameter list must not change
 * after Build.
 */
#include "Runtime/GfxDevice/opengles/GpuProgramParamsGLES.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include "Runtime/GfxDevice/ShaderSourceUtility.h"
#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/GfxDevice/opengles/ConstantBufferSetGLES.h"
#include "Runtime/GfxDevice/opengles/GlslSourceGLES.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"

namespace
{
constexpr GLsizei kNameBufferSize = 1024;
constexpr int kBaseFloat = 0;
constexpr int kBaseInt = 1;
constexpr int kBaseBool = 2;
constexpr int kBaseUInt = 5;
constexpr int kBufferDimension = 7;

bool HasCompute(const GraphicsCaps& caps)
{
    return (caps.shaderCapsFlags & kShaderCapsCompute) != 0;
}

bool StartsWith(const char* text, const char* prefix)
{
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// Asks for one property of one uniform. The value starts at -1, so a query that GL rejects without
// writing a result reads as "none".
GLint UniformInt(ApiGLES& api, GLuint program, GLuint index, GLenum name)
{
    GLint value = -1;
    api.gl.glGetActiveUniformsiv(program, 1, &index, name, &value);
    return value;
}

// Splits a GL scalar or vector type into the base type and component count that AddVectorParam
// takes.
struct VectorType
{
    GLenum type;
    int base;
    int columns;
};
const VectorType kVectorTypes[] = {
    {GL_FLOAT, kBaseFloat, 1}, {GL_FLOAT_VEC2, kBaseFloat, 2}, {GL_FLOAT_VEC3, kBaseFloat, 3},
    {GL_FLOAT_VEC4, kBaseFloat, 4}, {GL_INT, kBaseInt, 1}, {GL_INT_VEC2, kBaseInt, 2},
    {GL_INT_VEC3, kBaseInt, 3}, {GL_INT_VEC4, kBaseInt, 4}, {GL_BOOL, kBaseBool, 1},
    {GL_BOOL_VEC2, kBaseBool, 2}, {GL_BOOL_VEC3, kBaseBool, 3}, {GL_BOOL_VEC4, kBaseBool, 4},
    {GL_UNSIGNED_INT, kBaseUInt, 1}, {GL_UNSIGNED_INT_VEC2, kBaseUInt, 2}, {GL_UNSIGNED_INT_VEC3, kBaseUInt, 3},
    {GL_UNSIGNED_INT_VEC4, kBaseUInt, 4},
};

// GL names a matrix type by columns first, so GL_FLOAT_MAT2x3 has 2 columns and 3 rows and is
// listed here as rows 3, columns 2.
struct MatrixType
{
    GLenum type;
    int rows;
    int columns;
};
const MatrixType kMatrixTypes[] = {
    {GL_FLOAT_MAT2, 2, 2},   {GL_FLOAT_MAT3, 3, 3},   {GL_FLOAT_MAT4, 4, 4},   {GL_FLOAT_MAT2x3, 3, 2},
    {GL_FLOAT_MAT2x4, 4, 2}, {GL_FLOAT_MAT3x2, 2, 3}, {GL_FLOAT_MAT3x4, 4, 3}, {GL_FLOAT_MAT4x2, 2, 4},
    {GL_FLOAT_MAT4x3, 3, 4},
};

// The table holds each combination of 2 to 4 rows and columns, so 0 comes back only for sizes
// outside that range.
GLenum MatrixTypeOf(int rows, int columns)
{
    for (const MatrixType& m : kMatrixTypes)
        if (m.rows == rows && m.columns == columns)
            return m.type;
    return 0;
}

// Buffer images are reported separately through isBuffer, because their parameter index is marked
// differently from that of other images.
bool IsImageType(GLenum type, bool* isBuffer)
{
    static const GLenum kImages[] = {GL_IMAGE_2D,
                                     GL_IMAGE_3D,
                                     GL_IMAGE_CUBE,
                                     GL_IMAGE_2D_ARRAY,
                                     GL_INT_IMAGE_2D,
                                     GL_INT_IMAGE_3D,
                                     GL_INT_IMAGE_CUBE,
                                     GL_INT_IMAGE_2D_ARRAY,
                                     GL_UNSIGNED_INT_IMAGE_2D,
                                     GL_UNSIGNED_INT_IMAGE_3D,
                                     GL_UNSIGNED_INT_IMAGE_CUBE,
                                     GL_UNSIGNED_INT_IMAGE_2D_ARRAY};
    *isBuffer = type == GL_IMAGE_BUFFER || type == GL_INT_IMAGE_BUFFER || type == GL_UNSIGNED_INT_IMAGE_BUFFER;
    return *isBuffer || std::find(std::begin(kImages), std::end(kImages), type) != std::end(kImages);
}

// An atomic counter found among the uniforms, held back until the storage blocks are read and one
// with the same name ID can claim it.
struct PendingCounter
{
    int32_t nameID;
    core::string name;
    GLint binding;
    GLint offset;
};

// Does one reflection pass over one program. It holds references to the caller's objects and
// counts samplers as it goes, so an instance is meant for a single Run.
class Reflector
{
public:
    Reflector(ApiGLES& api, GLuint program, GpuProgramParameters& params, ShaderPropertyNameSet* names,
              GlslReflectionGLES& out)
        : m_Api(api), m_Gl(api.gl), m_Caps(api.GetCaps()), m_Program(program), m_Params(params), m_Names(names),
          m_Out(out)
    {
        m_Compute = HasCompute(m_Caps);
    }

    // The order matters. Uniforms translate their block index through the bindings that
    // ReflectBlocks fills in, and counters look up the list that ReadAtomicCounterBuffers builds.
    // Storage blocks come after the uniforms because they claim the counters collected there.
    // MakeReady closes the parameter set once everything has been added.
    void Run()
    {
        if (m_Caps.glesCaps.hasUniformBuffers)
            ReflectBlocks();
        if (m_Compute)
            ReadAtomicCounterBuffers();
        ReflectUniforms();
        if (m_Compute)
            ReflectStorageBlocks();
        m_Params.MakeReady();
    }

private:
    void ReflectBlocks()
    {
        AssignUniformBlockBindingsGLES(m_Api, m_Program, m_Out.blockBindings);
        const GLint count = static_cast<GLint>(m_Out.blockBindings.size());
        std::vector<ConstantBufferParameter>& buffers = m_Params.GetConstantBuffers();
        // The list is indexed by binding, not by GL's block index. That works because
        // AssignUniformBlockBindingsGLES leaves the bindings as a permutation of 0 to count - 1,
        // so each record is filled exactly once.
        buffers.resize(static_cast<size_t>(count));
        char name[kNameBufferSize];
        for (GLint i = 0; i < count; ++i)
        {
            GLsizei length = 0;
            m_Gl.glGetActiveUniformBlockName(m_Program, static_cast<GLuint>(i), kNameBufferSize, &length, name);
            name[std::min<GLsizei>(length, kNameBufferSize - 1)] = '\0';
            GLint size = 0;
            m_Gl.glGetActiveUniformBlockiv(m_Program, static_cast<GLuint>(i), GL_UNIFORM_BLOCK_DATA_SIZE, &size);
            const GLint binding = m_Out.blockBindings[i];
            ConstantBufferParameter& record = buffers[static_cast<size_t>(binding)];
            record.m_NameIndex = Intern(name);
            // Rounds the size up to a multiple of 16: 20 becomes 32, and 32 stays 32.
            record.m_Size = (size + 15) & ~15;
            record.m_BindIndex = binding;
            record.m_Kind = std::strncmp(name, "TevraInstancing", 15) == 0 ? kConstantBufferInstancing
                                                                            : kConstantBufferOrdinary;
        }
    }

    // Keeps the bindings in the order of GL's counter buffer indices, so that a counter's buffer
    // index can be used directly as a position in the list.
    void ReadAtomicCounterBuffers()
    {
        GLint count = 0;
        m_Gl.glGetProgramInterfaceiv(m_Program, GL_ATOMIC_COUNTER_BUFFER, GL_ACTIVE_RESOURCES, &count);
        for (GLint i = 0; i < count; ++i)
        {
            const GLenum property = GL_BUFFER_BINDING;
            GLint binding = -1;
            m_Gl.glGetProgramResourceiv(m_Program, GL_ATOMIC_COUNTER_BUFFER, static_cast<GLuint>(i), 1, &property, 1,
                                        nullptr, &binding);
            m_CounterBindings.push_back(binding);
        }
    }

    // Turns a name into its ID and, when the caller wants the names, adds the ID to the set. The
    // insertion point comes from a binary search, which keeps the set sorted and free of
    // duplicates. IDs at or above the built-in vector tag are left out, as are negative ones,
    // which the unsigned cast makes large.
    int32_t Intern(const char* name)
    {
        const int32_t id = FastPropertyName::FromName(name).index;
        if (m_Names != nullptr && static_cast<uint32_t>(id) < FastPropertyName::kBuiltinVectorTag)
        {
            int32_t* at = std::lower_bound(m_Names->begin(), m_Names->end(), id);
            if (at == m_Names->end() || *at != id)
                m_Names->insert(at, id);
        }
        return id;
    }

    // Looks for a struct in one constant buffer by name ID; -1 when none of its members has been
    // seen yet. The block must have passed IsBlock.
    int FindStruct(int block, int32_t nameID) const
    {
        const std::vector<StructParameter>& structs = m_Params.GetConstantBuffers()[static_cast<size_t>(block)].m_StructParams;
        for (size_t s = 0; s < structs.size(); ++s)
            if (structs[s].m_NameIndex == nameID)
                return static_cast<int>(s);
        return -1;
    }

    bool IsBlock(GLint block) const
    {
        return block >= 0 && block < static_cast<GLint>(m_Params.GetConstantBuffers().size());
    }

    void ReflectUniforms()
    {
        GLint count = 0;
        m_Gl.glGetProgramiv(m_Program, GL_ACTIVE_UNIFORMS, &count);
        char name[kNameBufferSize];
        for (GLint i = 0; i < count; ++i)
        {
            GLsizei length = 0;
            GLint size = 0;
            GLenum type = 0;
            m_Gl.glGetActiveUniform(m_Program, static_cast<GLuint>(i), kNameBufferSize, &length, &size, &type, name);
            name[std::max<GLsizei>(0, std::min<GLsizei>(length, kNameBufferSize - 1))] = '\0';
            // Built-in variables are not set through parameters.
            if (StartsWith(name, "gl_"))
                continue;
            ReflectUniform(static_cast<GLuint>(i), name, size, type);
        }
    }

    void ReflectUniform(GLuint index, const char* reported, GLint size, GLenum type)
    {
        // GL gives no location to a uniform inside a block. For such a uniform the byte offset
        // takes the place of the location, and the block index is replaced by the binding, which
        // is also the position in the constant-buffer list. From here on, block < 0 means a plain
        // uniform.
        GLint location = m_Gl.glGetUniformLocation(m_Program, reported);
        GLint block = -1;
        if (location == -1 && m_Caps.glesCaps.hasUniformBuffers)
        {
            location = UniformInt(m_Api, m_Program, index, GL_UNIFORM_OFFSET);
            block = UniformInt(m_Api, m_Program, index, GL_UNIFORM_BLOCK_INDEX);
            if (block >= 0 && block < static_cast<GLint>(m_Out.blockBindings.size()))
                block = m_Out.blockBindings[block];
            else
                block = -1;
        }
        if (block < 0 && m_Compute && type == GL_UNSIGNED_INT_ATOMIC_COUNTER)
            block = UniformInt(m_Api, m_Program, index, GL_ATOMIC_COUNTER_BUFFER_INDEX);

        core::string name(reported, kMemTempAlloc);
        int structIndex = -1;
        // Members of struct arrays are recognised by the shape of the name. This is only a first
        // sieve: when SplitStructParameterName refuses the name, it is handled as an ordinary
        // uniform.
        const bool structMember = std::strstr(reported, "].") != nullptr || std::strstr(reported, "Array.") != nullptr;
        if (structMember && type != GL_UNSIGNED_INT_ATOMIC_COUNTER)
        {
            core::string structName(kMemTempAlloc), memberName(kMemTempAlloc), error(kMemTempAlloc);
            int element = 0;
            if (!SplitStructParameterName(reported, structName, memberName, element, error))
                goto plain;
            if (!m_Caps.hasInstancing)
            {
                TEVRA_LOG_WARNING("GLSL: ignoring struct parameter '%s'.", reported);
                return;
            }
            if (!IsBlock(block))
            {
                TEVRA_LOG_ERROR("GLSL: struct parameter '%s' resides outside of a uniform block.", reported);
                return;
            }
            if (!error.empty())
            {
                TEVRA_LOG_ERROR("GLSL: %s. Ignoring.", error.c_str());
                return;
            }
            const int32_t structID = Intern(structName.c_str());
            int found = FindStruct(block, structID);
            // Only the members of element 0 are recorded. Later elements just raise the array
            // size: element 7 makes it at least 8. They need the struct to be known already, so an
            // element that comes before any member of element 0 is reported and dropped.
            if (element > 0)
            {
                if (found < 0)
                {
                    TEVRA_LOG_ERROR("GLSL: unexpected struct parameter '%s'.", reported);
                    return;
                }
                StructParameter& record = m_Params.GetConstantBuffers()[static_cast<size_t>(block)].m_StructParams[static_cast<size_t>(found)];
                record.m_ArraySize = std::max(record.m_ArraySize, element + 1);
                return;
            }
            // GL does not report the size of a struct, so it is taken from the distance between
            // the same member in elements 0 and 1. With offsets 16 and 80 the stride is 64. An
            // array without an active second element offers no such distance and is refused.
            core::string second(structName.c_str(), structName.size(), kMemTempAlloc);
            second.append("[1].");
            second.append(memberName);
            const char* secondName = second.c_str();
            GLuint secondIndex = GL_INVALID_INDEX;
            m_Gl.glGetUniformIndices(m_Program, 1, &secondName, &secondIndex);
            if (secondIndex == GL_INVALID_INDEX)
            {
                TEVRA_LOG_ERROR("GLSL: Cannot determine the struct size for '%s'.", structName.c_str());
                return;
            }
            const GLint secondOffset = UniformInt(m_Api, m_Program, secondIndex, GL_UNIFORM_OFFSET);
            if (found < 0)
            {
                found = m_Params.AddStructParam(structName.c_str(), location, secondOffset - location, 1, block, m_Names);
                if (found < 0)
                    return;
            }
            StructParameter& record = m_Params.GetConstantBuffers()[static_cast<size_t>(block)].m_StructParams[static_cast<size_t>(found)];
            // The lowest member offset seen so far serves as the struct's start. When a lower one
            // turns up, the members already stored move up by the difference. If the start was 16
            // and a member is found at 0, the first member's index goes from 0 to 16 and the start
            // becomes 0.
            if (location < record.m_Index)
            {
                const int32_t shift = record.m_Index - location;
                for (StructMemberParameter& member : record.m_Members)
                    member.m_Index += shift;
                record.m_Index = location;
            }
            // From here the location is relative to the struct's start, and the name is that of
            // the member alone.
            location -= record.m_Index;
            structIndex = found;
            name.assign(memberName.c_str(), memberName.size());
        }
    plain:
        uint32_t matrixFlags = 1;
        bool vectorized = false;
        // A matrix declared as an array of vec4 carries its shape in its name: in
        // "hlslcc_mtx4x3Foo" character 10 is the row count, character 12 the column count, and the
        // real name starts at 13. A name that ends right after the digits is refused, since
        // nothing would be left of it.
        if (StartsWith(name.c_str(), "hlslcc_mtx"))
        {
            if (type != GL_FLOAT_VEC4)
            {
                TEVRA_LOG_ERROR("GLSL: Invalid type in hlslcc vectorized matrix");
                return;
            }
            const int rows = name.size() > 12 ? name[10] - '0' : 0;
            const int columns = name.size() > 12 ? name[12] - '0' : 0;
            if (rows < 2 || rows > 4 || columns < 2 || columns > 4 || name.size() <= 13)
            {
                TEVRA_LOG_ERROR("GLSL: Invalid matrix dimensions in shader!");
                return;
            }
            type = MatrixTypeOf(rows, columns);
            // GL counts vec4s here, one per column, so the array size is divided: 8 vec4s of a 4x4
            // matrix are 2 matrices.
            size /= columns;
            name.erase(0, 13);
            if (size <= 1 && name.size() >= 3 && name[name.size() - 3] == '[')
                name.erase(name.size() - 3);
            matrixFlags = 3;
            vectorized = true;
        }

        int arraySize = size;
        if (vectorized)
        {
            if (name.size() >= 4 && std::strcmp(name.c_str() + name.size() - 3, "[0]") == 0)
                name.erase(name.size() - 3);
        }
        else
        {
            bool endsWithFirst = false;
            // GL reports an array under its first element, "name[0]", and that suffix is cut off
            // so that the parameter carries the bare name. Any other array form is refused. A
            // uniform that is not an array gets size 0, which ApplyValues tells apart from an
            // array of one.
            if (IsArrayParameterName(name.c_str(), name.size(), size, &endsWithFirst))
            {
                if (!endsWithFirst)
                {
                    TEVRA_LOG_ERROR("GLSL: unsupported array parameter '%s'", name.c_str());
                    return;
                }
                name.erase(name.size() - 3);
            }
            else
                arraySize = 0;
        }
        if (StartsWith(name.c_str(), "hlslcc_zcmp"))
            name.erase(0, 11);

        for (const VectorType& v : kVectorTypes)
        {
            if (v.type != type)
                continue;
            m_Params.AddVectorParam(name.c_str(), location, arraySize, v.base, v.columns, block, structIndex, m_Names);
            RecordValue(name, reported, location, block, structIndex, false);
            return;
        }
        for (const MatrixType& m : kMatrixTypes)
        {
            if (m.type != type)
                continue;
            m_Params.AddMatrixParam(name.c_str(), location, arraySize, kBaseFloat, m.rows, m.columns, block,
                                    structIndex, matrixFlags, m_Names);
            RecordValue(name, reported, location, block, structIndex, vectorized);
            return;
        }
        if (type == GL_UNSIGNED_INT_ATOMIC_COUNTER)
        {
            // Only counters named after a buffer are of use: "Foo_counter" is stored as "Foo", the
            // name a storage block is matched by. The length test makes sure that something is
            // left in front of the suffix.
            if (!m_Compute || name.size() < 9 || std::strcmp(name.c_str() + name.size() - 8, "_counter") != 0)
                return;
            name.erase(name.size() - 8);
            // For a counter, block is a position in the list of counter buffer bindings; a
            // position outside the list gives binding -1.
            const GLint binding =
                block >= 0 && block < static_cast<GLint>(m_CounterBindings.size()) ? m_CounterBindings[static_cast<size_t>(block)] : -1;
            m_Counters.push_back(PendingCounter{Intern(name.c_str()), name, binding, location});
            return;
        }
        const int dimension = m_Api.GetFormatTable().GetTextureDimension(type);
        if (dimension > 0)
        {
            // Units are given here (glUniform1i below), in sampler order: a uniform location can
            // lie past the device's units once a program has many uniforms.
            const GLint unit = m_SamplerCount;
            ++m_SamplerCount;
            // glUniform1i acts on the program in use, so the reflected program has to be current
            // at this point.
            m_Gl.glUniform1i(location, unit);
            // Buffer textures share the numbering of the other samplers and are told apart by the
            // top bit: unit 2 is passed as 0x80000002.
            if (dimension == kBufferDimension)
                m_Params.AddBufferParam(name.c_str(), static_cast<int>(static_cast<uint32_t>(unit) | (1u << 31)), 0, m_Names);
            else
                m_Params.AddTextureParam(name.c_str(), unit, -1, type == GL_SAMPLER_2D_MULTISAMPLE, dimension, m_Names);
            m_Out.samplers.push_back(GlslReflectionGLES::Sampler{core::string(reported, kMemShader), unit});
            return;
        }
        bool bufferImage = false;
        if (m_Compute && IsImageType(type, &bufferImage))
        {
            // Unlike a sampler, an image keeps the unit it already has in the program; it is read
            // back here. Bit 30 marks a buffer image, so unit 1 becomes index 0x40000001, while
            // the plain unit is passed on as well.
            GLint unit = 0;
            m_Gl.glGetUniformiv(m_Program, location, &unit);
            const int32_t index = bufferImage ? static_cast<int32_t>(static_cast<uint32_t>(unit) | (1u << 30)) : unit;
            m_Params.AddUAVParam(name.c_str(), index, m_Names, unit, 0);
        }
    }

    // Only uniforms outside blocks and structs are noted, as these are the ones set by location.
    // The entry carries the cleaned name's ID, by which Build finds it, next to the name as GL
    // reported it.
    void RecordValue(const core::string& name, const char* reported, GLint location, GLint block, int structIndex,
                     bool vectorized)
    {
        if (block >= 0 || structIndex >= 0)
            return;
        m_Out.values.push_back(GlslReflectionGLES::Uniform{Intern(name.c_str()), core::string(reported, kMemShader), -1,
                                                           location, vectorized});
    }

    void ReflectStorageBlocks()
    {
        GLint count = 0;
        m_Gl.glGetProgramInterfaceiv(m_Program, GL_SHADER_STORAGE_BLOCK, GL_ACTIVE_RESOURCES, &count);
        struct Storage
        {
            core::string name;
            int32_t nameID;
            GLint binding, counterBinding, counterOffset;
        };
        // Keyed by binding, so the buffers are added in binding order whatever order GL lists them
        // in. When two blocks share a binding, emplace keeps the first.
        std::map<GLint, Storage> byBinding;
        char name[kNameBufferSize];
        for (GLint i = 0; i < count; ++i)
        {
            GLsizei length = 0;
            m_Gl.glGetProgramResourceName(m_Program, GL_SHADER_STORAGE_BLOCK, static_cast<GLuint>(i), kNameBufferSize,
                                          &length, name);
            name[std::max<GLsizei>(0, std::min<GLsizei>(length, kNameBufferSize - 1))] = '\0';
            const GLenum property = GL_BUFFER_BINDING;
            GLint binding = -1;
            m_Gl.glGetProgramResourceiv(m_Program, GL_SHADER_STORAGE_BLOCK, static_cast<GLuint>(i), 1, &property, 1,
                                        nullptr, &binding);
            Storage storage{core::string(name, kMemTempAlloc), Intern(name), binding, -1, -1};
            // A counter belongs to the block with the same name ID. A claimed counter leaves the
            // list, so what remains afterwards are counters without a block.
            for (size_t c = 0; c < m_Counters.size(); ++c)
            {
                if (m_Counters[c].nameID != storage.nameID)
                    continue;
                storage.counterBinding = m_Counters[c].binding;
                storage.counterOffset = m_Counters[c].offset;
                m_Counters.erase(m_Counters.begin() + static_cast<long>(c));
                break;
            }
            byBinding.emplace(binding, std::move(storage));
        }
        for (const auto& entry : byBinding)
            m_Params.AddBufferParam(entry.second.name.c_str(), entry.second.binding, 0, m_Names);
        // Counters that no block claimed are still added as buffer parameters, with -1 for the
        // binding.
        for (const PendingCounter& counter : m_Counters)
            m_Params.AddBufferParam(counter.name.c_str(), -1, 0, m_Names);
    }

    ApiGLES& m_Api;
    GLEntryPointsGLES& m_Gl;
    const GraphicsCaps& m_Caps;
    GLuint m_Program;
    GpuProgramParameters& m_Params;
    ShaderPropertyNameSet* m_Names;
    GlslReflectionGLES& m_Out;
    bool m_Compute = false;
    GLint m_SamplerCount = 0;
    dynamic_array<GLint> m_CounterBindings{kMemTempAlloc};
    std::vector<PendingCounter> m_Counters;
};
} // namespace

// Fills bindings with one binding per block index and guarantees that they are distinct and lie in
// 0 to count - 1. Bindings set in the shader are kept only if the context level supports them and
// the whole set passes; otherwise each block is bound to its own index. For three blocks, 2, 0, 1
// is kept, while 0, 1, 3 is renumbered to 0, 1, 2 because 3 is not below the count.
void AssignUniformBlockBindingsGLES(ApiGLES& api, GLuint program, dynamic_array<GLint>& bindings)
{
    GLint count = 0;
    api.gl.glGetProgramiv(program, GL_ACTIVE_UNIFORM_BLOCKS, &count);
    bindings.resize_initialized(static_cast<size_t>(std::max(count, 0)));
    bool keep = HasExplicitUniformLocationsGLES(api.GetCaps().glesCaps.contextLevel);
    for (GLint i = 0; keep && i < count; ++i)
    {
        GLint binding = -1;
        api.gl.glGetActiveUniformBlockiv(program, static_cast<GLuint>(i), GL_UNIFORM_BLOCK_BINDING, &binding);
        bindings[static_cast<size_t>(i)] = binding;
        // A binding past the block count would index past the constant-buffer list.
        keep = binding >= 0 && binding < count;
        // Compares with the bindings read so far; a repeated one would make two blocks share a
        // constant-buffer record.
        for (GLint j = 0; keep && j < i; ++j)
            keep = bindings[static_cast<size_t>(j)] != binding;
    }
    if (keep)
        return;
    for (GLint i = 0; i < count; ++i)
    {
        api.gl.glUniformBlockBinding(program, static_cast<GLuint>(i), static_cast<GLuint>(i));
        bindings[static_cast<size_t>(i)] = i;
    }
}

void ReflectProgramParametersGLES(ApiGLES& api, GLuint program, GpuProgramParameters& params,
                                  ShaderPropertyNameSet* names, GlslReflectionGLES& reflection)
{
    Reflector(api, program, params, names, reflection).Run();
}

namespace
{
// A quiet NaN as the starting content of the cache. Comparison is by bits, so even a first value
// of zero differs from it and counts as a change.
constexpr uint32_t kNaNPattern = 0x7FC00000u;
// Bytes per element in the prepared data, by element class: scalar, vector, matrix. A vector takes
// 16 bytes even when it has fewer than four components.
constexpr uint32_t kElementBytes[3] = {4, 16, 64};

// Relies on the values being sorted into scalars, then vectors, then matrices. With 3 scalars and
// 2 vectors, position 2 is a scalar, 4 a vector and 5 a matrix.
int ElementClassOf(uint32_t position, uint32_t scalars, uint32_t vectors)
{
    return position < scalars ? 0 : position < scalars + vectors ? 1 : 2;
}

// Puts the word together byte by byte in little-endian order, so the data needs no alignment.
uint32_t ReadU32(const uint8_t* at)
{
    return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}

// Prepared values are floats whatever the uniform's type. Integer and bool components are cut
// towards zero, so 2.7 becomes 2; an unsigned one turns negative values into 0. Values that are
// not finite become 0, since converting them to an integer is undefined. Floats keep their bits.
uint32_t ConvertComponent(float value, int baseType)
{
    uint32_t bits;
    if (baseType == kBaseInt || baseType == kBaseBool)
    {
        const int32_t i = std::isfinite(value) ? static_cast<int32_t>(value) : 0;
        std::memcpy(&bits, &i, 4);
    }
    else if (baseType == kBaseUInt)
        bits = std::isfinite(value) && value > 0.0f ? static_cast<uint32_t>(value) : 0u;
    else
        std::memcpy(&bits, &value, 4);
    return bits;
}

// The values of one entry as the cache keeps them: used components only, converted to the
// uniform's base type, 3x3 matrices cut from their 4x4 storage. False for shapes never sent.
bool PackValues(const ValueParameter& param, int element, const uint8_t* data, int count, uint32_t* out,
                size_t& packedCount)
{
    packedCount = 0;
    if (param.m_IsMatrix != 0)
    {
        // The caller's buffer must hold 16 words per element, the size of the largest shape.
        if (param.m_RowCount == 4 && param.m_ColCount == 4)
        {
            std::memcpy(out, data, static_cast<size_t>(count) * 64);
            packedCount = static_cast<size_t>(count) * 16;
            return true;
        }
        if (param.m_RowCount == 3 && param.m_ColCount == 3)
        {
            // Takes the first three floats of each of the first three 16-byte columns, so every
            // matrix shrinks from 64 bytes to 9 floats.
            for (int m = 0; m < count; ++m)
                for (int c = 0; c < 3; ++c)
                    std::memcpy(out + packedCount + static_cast<size_t>(m) * 9 + c * 3, data + m * 64 + c * 16, 12);
            packedCount = static_cast<size_t>(count) * 9;
            return true;
        }
        return false;
    }
    const int columns = param.m_ColCount;
    const uint32_t stride = kElementBytes[element];
    for (int e = 0; e < count; ++e)
    {
        // Reads with the padded stride and writes without gaps: two 3-component vectors are read
        // at bytes 0 and 16 and fill words 0 to 5.
        for (int c = 0; c < columns; ++c)
        {
            float value;
            std::memcpy(&value, data + e * stride + c * 4, 4);
            out[packedCount++] = ConvertComponent(value, param.m_Type);
        }
    }
    return true;
}

// Whether changes of this shape are looked for, or the values always taken.
bool IsCompared(const ValueParameter& param, int count)
{
    // The limits keep each comparison to at most 16 words: one matrix of either shape, 16 scalars,
    // 4 float vectors of four, or 5 vectors of three. Larger values are copied and stamped each
    // time they arrive.
    if (param.m_IsMatrix != 0)
        return param.m_RowCount == 4 ? count == 1 : count * 9 < 17;
    if (param.m_ColCount == 1)
        return count < 17;
    if (param.m_ColCount == 4 && param.m_Type == kBaseFloat)
        return count < 5;
    return count * param.m_ColCount < 17;
}

// Words an entry occupies in the cache. Array size 0 stands for a single value, hence the minimum
// of one element.
size_t CachedCount(const ValueParameter& param)
{
    const size_t elements = static_cast<size_t>(std::max(param.m_ArraySize, 1));
    return elements * param.m_RowCount * param.m_ColCount;
}
} // namespace

// Makes one entry per plain value, in the order of GetValueParams, because ApplyValues and Flush
// both find entries by position. The values lie one after another in a single array: a float4
// followed by a 4x4 matrix take offsets 0 and 4, and the next entry starts at 20.
void UniformValueCacheGLES::Build(const GpuProgramParameters& params, const GlslReflectionGLES& reflection)
{
    m_Entries.clear();
    m_Values.clear();
    uint32_t offset = 0;
    for (const ValueParameter& param : params.GetValueParams())
    {
        // The parameter record does not say whether a matrix was declared as a vec4 array, so this
        // is looked up by name ID in the reflection. Flush needs it to choose the GL call.
        bool vectorized = false;
        for (const GlslReflectionGLES::Uniform& uniform : reflection.values)
            if (uniform.nameID == param.m_NameIndex)
                vectorized = uniform.vectorized;
        m_Entries.push_back(Entry{param.m_NameIndex, offset, 0, param.m_Type, std::max(param.m_ArraySize, 1),
                                  param.m_RowCount, param.m_ColCount, param.m_IsMatrix != 0, vectorized});
        offset += static_cast<uint32_t>(CachedCount(param));
    }
    m_Values.resize_initialized(offset, kNaNPattern);
}

// Walks the prepared stream once: first the section of plain values, then one section per constant
// buffer in the order of the parameter list. A plain value goes into the cache and takes the stamp
// if it counts as changed; a block value is written to its buffer. False means that the stream
// does not fit the parameters; what was decoded before that point stays applied.
bool UniformValueCacheGLES::ApplyValues(uint64_t stamp, const GpuProgramParameters& params,
                                        const uint8_t* prepared, size_t preparedSize, bool bindBuffers,
                                        ConstantBufferSetGLES* buffers)
{
    size_t at = 0;
    dynamic_array<uint32_t> packed(kMemTempAlloc);
    // One section: the plain values (buffer -1) or one constant buffer's.
    auto section = [&](const dynamic_array<ValueParameter>& values, uint32_t scalars, uint32_t vectors, bool plain, int buffer) -> bool
    {
        for (;;)
        {
            FAIL_IF_V(preparedSize - at < 4, false, "OpenGL ES: prepared values end inside a section");
            const uint32_t head = ReadU32(prepared + at);
            at += 4;
            // The end mark stands where a head word would, so it has to be tested before the word
            // is split.
            if (head == GpuProgramParameters::kSectionEnd)
                return true;
            // The low half of the head is the position and the high half the element count:
            // 0x00020005 is value 5 with 2 elements, followed by 32 bytes if it is a vector.
            const uint32_t position = head & 0xFFFFu;
            const int count = static_cast<int>(head >> 16);
            FAIL_IF_V(position >= values.size(), false, "OpenGL ES: prepared value %u of %zu", position,
                      static_cast<size_t>(values.size()));
            const int element = ElementClassOf(position, scalars, vectors);
            const size_t bytes = static_cast<size_t>(count) * kElementBytes[element];
            FAIL_IF_V(preparedSize - at < bytes, false, "OpenGL ES: prepared value %u is cut short", position);
            const uint8_t* data = prepared + at;
            // Moves past the whole value before anything is skipped, so each continue below lands
            // on the next head word.
            at += bytes;
            const ValueParameter& param = values[position];
            // Elements beyond the declared array size are read past but not used.
            const int used = std::min(count, std::max(param.m_ArraySize, 1));
            // Handled ahead of PackValues, which would close the gaps between the columns that the
            // block layout needs. The 44 bytes are two columns of 16 and a last one of 12.
            if (!plain && param.m_IsMatrix != 0 && param.m_RowCount == 3 && param.m_ColCount == 3)
            {
                // A block keeps a 3x3 matrix as three columns 16 bytes apart (the std140 layout), which
                // is the 4x4 storage without its last column and last padding.
                for (int e = 0; buffer >= 0 && e < used; ++e)
                    buffers->Write(buffer, static_cast<uint64_t>(param.m_Index) + e * 48, data + e * 64, 44);
                continue;
            }
            packed.resize_uninitialized(static_cast<size_t>(used) * 16);
            size_t packedCount = 0;
            if (!PackValues(param, element, data, used, packed.data(), packedCount))
                continue;
            if (!plain)
            {
                // Without a buffer the values are dropped, but the section is still read to its
                // end. A buffer index of 0 or more also implies that buffers is not null.
                if (buffer < 0)
                    continue;
                // Block layout: scalars and vectors on a 16-byte stride, matrices whole.
                const uint64_t offset = static_cast<uint64_t>(param.m_Index);
                // Only 4x4 matrices get this far, and they are written without gaps.
                if (param.m_IsMatrix != 0)
                    buffers->Write(buffer, offset, packed.data(), packedCount * 4);
                else if (param.m_ArraySize == 0)
                    buffers->Write(buffer, offset, packed.data(), param.m_ColCount * 4u);
                else
                    for (int e = 0; e < used; ++e)
                        buffers->Write(buffer, offset + e * 16u, packed.data() + e * param.m_ColCount,
                                       param.m_ColCount * 4u);
                continue;
            }
            Entry& entry = m_Entries[position];
            uint32_t* cached = m_Values.data() + entry.offset;
            const size_t cachedCount = std::min(packedCount, CachedCount(param));
            // An unchanged value keeps its old stamp, which is what saves Flush from sending it
            // again.
            if (IsCompared(param, used) && std::memcmp(cached, packed.data(), cachedCount * 4) == 0)
                continue;
            // When fewer elements arrive than the array holds, the rest of the entry keeps its
            // earlier content.
            std::memcpy(cached, packed.data(), cachedCount * 4);
            entry.stamp = stamp;
        }
    };

    // The plain section indexes the entries with positions checked only against the parameter
    // list, so both must have the same length.
    FAIL_IF_V(m_Entries.size() != params.GetValueParams().size(), false,
              "OpenGL ES: the value cache does not belong to these parameters");
    if (!section(params.GetValueParams(), params.GetScalarCount(), params.GetVectorCount(), true, -1))
        return false;
    for (const ConstantBufferParameter& block : params.GetConstantBuffers())
    {
        const uint32_t size = static_cast<uint32_t>(std::max(block.m_Size, 0));
        // The key combines name and size, so blocks that agree in both share a buffer within the
        // set. An empty block or a missing set gives -1.
        const int buffer = buffers != nullptr && size > 0
                               ? buffers->FindOrCreate(ConstantBufferSetGLES::MakeKey(static_cast<uint32_t>(block.m_NameIndex), size),
                                                       nullptr, size)
                               : -1;
        if (buffer >= 0 && bindBuffers)
            buffers->SetBinding(buffer, block.m_BindIndex);
        // Called even when there is no buffer, because the next block's data starts only after
        // this section.
        if (!section(block.m_ValueParams, block.m_ScalarCount, block.m_VectorCount, false, buffer))
            return false;
    }
    return true;
}

// Sends the entries stamped at or after sinceStamp to the program in use, which must be the one
// the locations belong to. Entry i goes to locations[i]; a negative location is skipped. An entry
// is sent whole, with all its array elements, even if only some of them changed.
bool UniformValueCacheGLES::Flush(ApiGLES& api, uint64_t sinceStamp, const dynamic_array<GLint>& locations) const
{
    GLEntryPointsGLES& gl = api.gl;
    bool sent = false;
    for (size_t i = 0; i < m_Entries.size() && i < locations.size(); ++i)
    {
        const Entry& entry = m_Entries[i];
        const GLint location = locations[i];
        if (entry.stamp < sinceStamp || location < 0)
            continue;
        sent = true;
        const uint32_t* values = m_Values.data() + entry.offset;
        // The cache holds raw 32-bit words already converted to the uniform's base type, so the
        // same memory is simply viewed as floats or signed integers.
        const GLfloat* floats = reinterpret_cast<const GLfloat*>(values);
        const GLint* ints = reinterpret_cast<const GLint*>(values);
        const GLsizei count = entry.count;
        if (entry.matrix)
        {
            if (entry.rows == 4 && entry.columns == 4)
                entry.vectorized ? gl.glUniform4fv(location, 4 * count, floats)
                                 : gl.glUniformMatrix4fv(location, count, GL_FALSE, floats);
            else if (entry.rows == 3 && entry.columns == 3)
                entry.vectorized ? gl.glUniform3fv(location, 3 * count, floats)
                                 : gl.glUniformMatrix3fv(location, count, GL_FALSE, floats);
            continue;
        }
        if (entry.rows != 1)
            continue;
        const bool isFloat = entry.type == kBaseFloat;
        const bool isUInt = entry.type == kBaseUInt;
        // Bool uniforms take the signed integer calls, which GL allows for them; ConvertComponent
        // has stored them as integers.
        switch (entry.columns)
        {
            case 1:
                isFloat ? gl.glUniform1fv(location, count, floats)
                        : isUInt ? gl.glUniform1uiv(location, count, values) : gl.glUniform1iv(location, count, ints);
                break;
            case 2:
                isFloat ? gl.glUniform2fv(location, count, floats)
                        : isUInt ? gl.glUniform2uiv(location, count, values) : gl.glUniform2iv(location, count, ints);
                break;
            case 3:
                isFloat ? gl.glUniform3fv(location, count, floats)
                        : isUInt ? gl.glUniform3uiv(location, count, values) : gl.glUniform3iv(location, count, ints);
                break;
            case 4:
                isFloat ? gl.glUniform4fv(location, count, floats)
                        : isUInt ? gl.glUniform4uiv(location, count, values) : gl.glUniform4iv(location, count, ints);
                break;
            default: break;
        }
    }
    return sent;
}
