// Authored shader files.
//
// A shader is one text file: GLSL 4.50 code with directives on lines of their own that begin
// "#pragma tevra". A directive is a keyword and its arguments separated by blanks; a text with
// blanks is written in double quotes. Directives, in the order a file uses them:
//
//   shader "<name>"                                the shader's name (first directive, required)
//   property <name> color "<description>" r g b a  colour, also `vector` (x y z w)
//   property <name> float "<description>" v
//   property <name> range "<description>" min max v
//   property <name> texture "<description>" <2D|3D|Cube|2DArray|CubeArray|Any> <default>
//                                                  default texture: white, black, gray, bump, ...
//   fallback "<name>"                              the shader drawn where no sub-shader runs
//   subshader                                      opens a sub-shader (in priority order)
//   lod <n>                                        the sub-shader's level of detail
//   tags <Key>=<Value> ...                         tags of the sub-shader, or of the pass once
//                                                  one is open
//   pass "<name>"                                  opens a pass of the current sub-shader
//   grabpass [<texture>]                           a grab pass of the current sub-shader: it
//                                                  copies what the camera drew so far into the
//                                                  texture property (default "_GrabTexture");
//                                                  it takes tags only, no states, keywords or code
//   state <name> <value> ...                       a render state of the current pass, below
//   keywords [local] <keyword|_> ...               a keyword set of the pass: each variant takes
//                                                  one of them, "_" for none; the variants are
//                                                  every combination over the pass's sets
//
// Render states (a value is a number, a word of the list, or a property in brackets, "[_Cull]",
// whose material value is read at draw time):
//   cull off|front|back                    ztest never|less|equal|lequal|greater|notequal|gequal|always
//   zwrite on|off      zclip on|off        alphatomask on|off      lighting on|off
//   blend <src> <dst> [<srcAlpha> <dstAlpha>]  factors zero one dstcolor srccolor oneminusdstcolor
//                                          srcalpha oneminussrccolor dstalpha oneminusdstalpha
//                                          srcalphasaturate oneminussrcalpha; `blend off` is one zero
//   blendop <op> [<opAlpha>]               add sub revsub min max
//   colmask <mask>                         letters of rgba, or 0
//   offset <factor> <units>
//   stencil ref|readmask|writemask <v>     stencil comp <function>   (as ztest)
//   stencil pass|fail|zfail <op>           keep zero replace incrsat decrsat invert incrwrap decrwrap
// A pass without states draws opaque: ztest lequal, zwrite on, cull back, stencil comp always.
//
// Code: lines before the first `subshader` are common to every pass; the lines after a `pass`
// directive are that pass's. A pass's code holds its stages in `#ifdef VERTEX` and
// `#ifdef FRAGMENT` blocks; the compiler defines one of the two, and each chosen keyword, per
// stage and variant. Vertex inputs are named by their vertex channel (in_POSITION0, in_NORMAL0,
// in_TANGENT0, in_COLOR0, in_TEXCOORD0 to in_TEXCOORD7, in_BLENDWEIGHTS0, in_BLENDINDICES0).
#include "DataBuilder/ShaderSourceParser.h"
#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace
{
// Run matches these 13 characters exactly, after leading blanks; two blanks between the words make
// the line ordinary GLSL that goes on as code. sizeof also counts the closing zero, hence the `-
// 1` wherever the length is used.
const char kDirective[] = "#pragma tevra";
// More variants than this per pass is a mistake in the keyword sets, not a shader.
const size_t kMaxVariantsPerPass = 256;

// A word of the directive language and its number, a float because Value copies it into a state
// field that can also hold an authored number.
struct WordValue
{
    const char* word;
    float value;
};

// Pass writes some of these numbers as literals, lequal 4 and always 8 here and back 2 below, so
// renumbering a table means changing Pass too. Words are compared exactly: `LEqual` is refused.
const WordValue kCompareWords[] = {{"never", 1}, {"less", 2},     {"equal", 3},  {"lequal", 4},
                                   {"greater", 5}, {"notequal", 6}, {"gequal", 7}, {"always", 8}};
const WordValue kCullWords[] = {{"off", 0}, {"front", 1}, {"back", 2}};
const WordValue kOnOffWords[] = {{"off", 0}, {"on", 1}};
// `blend off` in State stores 1 and 0 directly, which are one and zero of this table; keep them in
// step.
const WordValue kBlendWords[] = {{"zero", 0},
                                 {"one", 1},
                                 {"dstcolor", 2},
                                 {"srccolor", 3},
                                 {"oneminusdstcolor", 4},
                                 {"srcalpha", 5},
                                 {"oneminussrccolor", 6},
                                 {"dstalpha", 7},
                                 {"oneminusdstalpha", 8},
                                 {"srcalphasaturate", 9},
                                 {"oneminussrcalpha", 10}};
const WordValue kBlendOpWords[] = {{"add", 0}, {"sub", 1}, {"revsub", 2}, {"min", 3}, {"max", 4}};
const WordValue kStencilOpWords[] = {{"keep", 0},    {"zero", 1},   {"replace", 2},  {"incrsat", 3},
                                     {"decrsat", 4}, {"invert", 5}, {"incrwrap", 6}, {"decrwrap", 7}};
const WordValue kTexDimWords[] = {{"Any", 1}, {"2D", 2}, {"3D", 3}, {"Cube", 4}, {"2DArray", 5}, {"CubeArray", 6}};

// Joins a table's words for error messages, such as `off, front, back`, so that a word added to a
// table shows up in the messages unaided.
template <size_t N>
std::string WordList(const WordValue (&words)[N])
{
    std::string list;
    for (const WordValue& w : words)
        list += (list.empty() ? "" : ", ") + std::string(w.word);
    return list;
}

// Accepts a letter or underscore followed by letters, digits or underscores, so `2Tex` and an
// empty string fail. The casts to unsigned char matter: isalpha and isalnum are undefined for the
// negative values that char can have for bytes above 127.
bool IsIdentifier(const std::string& s)
{
    if (s.empty() || !(isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_'))
        return false;
    for (char c : s)
        if (!(isalnum(static_cast<unsigned char>(c)) || c == '_'))
            return false;
    return true;
}

// Succeeds only when strtof consumes the whole text, so `0.5` passes and `0.5f` fails at the f.
// `out` is written in that failure too, so callers must look at the result before using it.
bool ParseFloat(const std::string& s, float& out)
{
    if (s.empty())
        return false;
    char* end = nullptr;
    out = strtof(s.c_str(), &end);
    return end == s.c_str() + s.size();
}

// Decimal only: `0x10` stops at the x and is refused. A number too large for long comes back from
// strtol as the nearest limit and fails the range test, which also makes the cast to int lossless.
// `out` is untouched on failure.
bool ParseInt(const std::string& s, int& out)
{
    if (s.empty())
        return false;
    char* end = nullptr;
    long v = strtol(s.c_str(), &end, 10);
    if (end != s.c_str() + s.size() || v < -1000000 || v > 1000000)
        return false;
    out = static_cast<int>(v);
    return true;
}

// Splits a directive's arguments at blanks; a double-quoted text is one token (quotes removed,
// marked by `quoted`). False on an unterminated quote.
struct Token
{
    std::string text;
    bool quoted = false;
};
// A quote counts only at the start of a token: `"a b"` is one token, while `Key="a b"` splits into
// `Key="a` and `b"`. To give a tag a value with blanks, the whole pair is quoted. Quoted text has
// no escape for a quote.
bool Tokenize(const std::string& line, std::vector<Token>& tokens)
{
    size_t i = 0;
    while (i < line.size())
    {
        if (isspace(static_cast<unsigned char>(line[i])))
        {
            ++i;
            continue;
        }
        Token t;
        if (line[i] == '"')
        {
            // The token ends at the next quote even when no blank follows. `""` gives a token with
            // empty text that still counts as an argument, so Shader and Pass test for empty names
            // themselves.
            size_t close = line.find('"', i + 1);
            if (close == std::string::npos)
                return false;
            t.text = line.substr(i + 1, close - i - 1);
            t.quoted = true;
            i = close + 1;
        }
        else
        {
            size_t end = i;
            while (end < line.size() && !isspace(static_cast<unsigned char>(line[end])))
                ++end;
            t.text = line.substr(i, end - i);
            i = end;
        }
        tokens.push_back(t);
    }
    return true;
}

// Reads one file line by line. Run sends each line to Directive or Code; both write straight into
// m_Out, where the last sub-shader and its last pass are the current ones, so the order of lines
// decides what a directive applies to. Reading goes on after an error, so one run can report
// several. An object serves one Run, since m_SawShader and m_InPass are not reset.
class Parser
{
public:
    Parser(const std::string& path, ShaderSourceFile& out, std::vector<std::string>& errors)
        : m_Path(path), m_Out(out), m_Errors(errors)
    {
    }

    void Run(const std::string& text)
    {
        m_Out.path = m_Path;
        size_t pos = 0;
        int lineNumber = 0;
        // `<=` lets an empty text, or the empty rest after a final newline, through as one last
        // empty line; the break below then ends the loop. The line count is therefore at least 1.
        while (pos <= text.size())
        {
            size_t end = text.find('\n', pos);
            if (end == std::string::npos)
                end = text.size();
            std::string line = text.substr(pos, end - pos);
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            ++lineNumber;
            m_Line = lineNumber;
            // Zero bytes are reported and then removed, since strtof and strtol work on C strings
            // and would stop at one.
            if (line.find('\0') != std::string::npos)
            {
                Error("a zero byte: shader files are text");
                line.erase(std::remove(line.begin(), line.end(), '\0'), line.end());
            }
            size_t first = line.find_first_not_of(" \t");
            if (first != std::string::npos && line.compare(first, sizeof(kDirective) - 1, kDirective) == 0 &&
                (line.size() == first + sizeof(kDirective) - 1 ||
                 isspace(static_cast<unsigned char>(line[first + sizeof(kDirective) - 1]))))
                Directive(line.substr(first + sizeof(kDirective) - 1));
            else
                Code(line);
            if (end == text.size())
                break;
            pos = end + 1;
        }
        // A malformed `shader` directive has set m_SawShader and been reported already, so this
        // speaks up only when no such directive was met.
        if (m_Out.name.empty() && !m_SawShader)
            ErrorAt(1, "the file declares no shader (a first directive `shader \"<name>\"`)");
        if (m_Out.subShaders.empty())
            ErrorAt(lineNumber, "the shader has no sub-shader");
        for (const ShaderSourceFileSubShader& sub : m_Out.subShaders)
            if (sub.passes.empty())
                ErrorAt(sub.line, "the sub-shader has no pass");
    }

private:
    void Error(const std::string& message) { ErrorAt(m_Line, message); }
    void ErrorAt(int line, const std::string& message)
    {
        m_Errors.push_back(m_Path + ":" + std::to_string(line) + ": " + message);
    }

    // Null before the first sub-shader and between a `subshader` and its first pass. The pointer
    // leads into vectors that grow with the next `pass`, `grabpass` or `subshader`, so it is
    // fetched anew for each line and must not be kept.
    ShaderSourceFilePass* CurrentPass()
    {
        if (m_Out.subShaders.empty() || m_Out.subShaders.back().passes.empty() || !m_InPass)
            return nullptr;
        return &m_Out.subShaders.back().passes.back();
    }

    // Chooses the chunk by position: common code until the first sub-shader opens, then the
    // current pass. Blank lines are accepted where code is not, so directives can be spaced out
    // freely.
    void Code(const std::string& line)
    {
        bool blank = line.find_first_not_of(" \t") == std::string::npos;
        ShaderSourceCode* code = nullptr;
        if (m_Out.subShaders.empty())
            code = &m_Out.commonCode;
        else if (ShaderSourceFilePass* pass = CurrentPass())
        {
            if (pass->pass.m_Type == kShaderSourceGrabPass)
            {
                if (!blank)
                    Error("code in a grab pass: a grab pass draws nothing");
                return;
            }
            code = &pass->code;
        }
        else
        {
            if (!blank)
                Error("code outside a pass: code goes before the first sub-shader or after a `pass` directive");
            return;
        }
        // Leading blank lines are dropped, so an empty text means that no code has been seen yet
        // and firstLine is still to be set.
        if (code->text.empty())
        {
            if (blank)
                return;
            code->firstLine = m_Line;
        }
        else
        {
            // Keep the file's numbering when blank lines were skipped before the first line.
            int expected = code->firstLine + static_cast<int>(std::count(code->text.begin(), code->text.end(), '\n'));
            for (; expected < m_Line; ++expected)
                code->text += '\n';
        }
        code->text += line + '\n';
    }

    void Directive(const std::string& rest)
    {
        std::vector<Token> tokens;
        if (!Tokenize(rest, tokens))
        {
            Error("unterminated quoted text");
            return;
        }
        if (tokens.empty())
        {
            Error("a directive without keyword");
            return;
        }
        const std::string key = tokens[0].text;
        std::vector<Token> args(tokens.begin() + 1, tokens.end());
        // `shader` is tested first so that it alone gets past the m_SawShader test; until it has
        // come, another keyword, known or not, gets the same message.
        if (key == "shader")
            Shader(args);
        else if (!m_SawShader)
            Error("the first directive must be `shader \"<name>\"`, not '" + key + "'");
        else if (key == "property")
            Property(args);
        else if (key == "fallback")
            Fallback(args);
        else if (key == "subshader")
            SubShader(args);
        else if (key == "lod")
            Lod(args);
        else if (key == "tags")
            Tags(args);
        else if (key == "pass")
            Pass(args);
        else if (key == "grabpass")
            GrabPass(args);
        else if (key == "state")
            State(args);
        else if (key == "keywords")
            Keywords(args);
        else
            Error("unknown directive '" + key +
                  "' (shader, property, fallback, subshader, lod, tags, pass, grabpass, state, keywords)");
    }

    void Shader(const std::vector<Token>& args)
    {
        if (m_SawShader)
        {
            Error("a second `shader` directive");
            return;
        }
        // Set before the arguments are checked: a badly written `shader` then gives one error
        // instead of another for each directive after it.
        m_SawShader = true;
        if (args.size() != 1 || args[0].text.empty())
        {
            Error("`shader` takes one name: shader \"<name>\"");
            return;
        }
        m_Out.name = args[0].text;
    }

    void Fallback(const std::vector<Token>& args)
    {
        if (args.size() != 1)
        {
            Error("`fallback` takes one shader name");
            return;
        }
        m_Out.fallback = args[0].text;
    }

    // The count must match exactly, so a missing and a surplus value both fail. `out` needs room
    // for `count` floats and may be partly filled on failure.
    bool ParseFloats(const std::vector<Token>& args, size_t first, size_t count, float* out)
    {
        if (args.size() != first + count)
            return false;
        for (size_t i = 0; i < count; ++i)
            if (!ParseFloat(args[first + i].text, out[i]))
                return false;
        return true;
    }

    // Checks the parts common to all types first; the type's own values begin at args[3]. The
    // property joins m_Out only at the very end, once its values have passed.
    void Property(const std::vector<Token>& args)
    {
        if (!m_Out.subShaders.empty())
        {
            Error("properties come before the first sub-shader");
            return;
        }
        if (args.size() < 3 || !IsIdentifier(args[0].text) || !args[2].quoted)
        {
            Error("`property` takes a name, a type and a quoted description: property _Color color \"Colour\" 1 1 1 1");
            return;
        }
        for (const ShaderSourceProperty& p : m_Out.properties)
            if (p.m_Name == args[0].text)
            {
                Error("property '" + args[0].text + "' is declared twice");
                return;
            }
        ShaderSourceProperty prop;
        prop.m_Name = args[0].text;
        prop.m_Description = args[2].text;
        const std::string& type = args[1].text;
        bool ok = true;
        if (type == "color" || type == "vector")
        {
            prop.m_Type = type == "color" ? 0 : 1;
            ok = ParseFloats(args, 3, 4, prop.m_DefValue);
        }
        else if (type == "float")
        {
            prop.m_Type = 2;
            ok = ParseFloats(args, 3, 1, prop.m_DefValue);
        }
        else if (type == "range")
        {
            prop.m_Type = 3;
            float v[3];
            // Written as min, max, default but stored with the default first: `0 1 0.5` becomes
            // 0.5, 0, 1 in m_DefValue. The default must lie within the limits, ends included.
            ok = ParseFloats(args, 3, 3, v) && v[0] <= v[1] && v[2] >= v[0] && v[2] <= v[1];
            prop.m_DefValue[0] = v[2];
            prop.m_DefValue[1] = v[0];
            prop.m_DefValue[2] = v[1];
        }
        else if (type == "texture")
        {
            prop.m_Type = 4;
            ok = args.size() == 5 && IsIdentifier(args[4].text);
            if (ok)
            {
                // `ok` becomes true again only when the dimension is one of the table's words,
                // capitals included. The default texture's name is checked for its form alone, not
                // against a list of known textures.
                ok = false;
                for (const WordValue& w : kTexDimWords)
                    if (args[3].text == w.word)
                    {
                        prop.m_DefTexture.m_TexDim = static_cast<int>(w.value);
                        ok = true;
                    }
                prop.m_DefTexture.m_DefaultName = args[4].text;
            }
            if (!ok)
            {
                // Returns after its own message, which shows the syntax, so that the general one
                // about default values is not added.
                Error("bad texture property '" + prop.m_Name + "': texture \"<description>\" <" + WordList(kTexDimWords) +
                      "> <default texture>");
                return;
            }
        }
        else
        {
            Error("unknown property type '" + type + "' (color, vector, float, range, texture)");
            return;
        }
        if (!ok)
        {
            Error("bad default value of property '" + prop.m_Name + "'");
            return;
        }
        m_Out.properties.push_back(prop);
    }

    void SubShader(const std::vector<Token>& args)
    {
        if (!args.empty())
        {
            Error("`subshader` takes no argument");
            return;
        }
        ShaderSourceFileSubShader sub;
        sub.line = m_Line;
        m_Out.subShaders.push_back(sub);
        // Closes the previous sub-shader's pass, so that the following `tags` and `lod` reach the
        // new sub-shader and code is refused until a pass opens.
        m_InPass = false;
    }

    void Lod(const std::vector<Token>& args)
    {
        int lod = 0;
        if (m_Out.subShaders.empty() || m_InPass)
        {
            Error("`lod` belongs to a sub-shader, before its first pass");
            return;
        }
        // ParseInt limits the number to one million, and the test after it refuses negative ones;
        // 0 is allowed.
        if (args.size() != 1 || !ParseInt(args[0].text, lod) || lod < 0)
        {
            Error("`lod` takes one number of 0 or more");
            return;
        }
        m_Out.subShaders.back().lod = lod;
    }

    // The target depends on position: the open pass, a grab pass included, or else the last
    // sub-shader. A bad pair is reported and skipped while the others are still stored.
    void Tags(const std::vector<Token>& args)
    {
        ShaderSourceTagMap* tags = nullptr;
        if (ShaderSourceFilePass* pass = CurrentPass())
            tags = &pass->pass.m_Tags;
        else if (!m_Out.subShaders.empty())
            tags = &m_Out.subShaders.back().tags;
        else
        {
            Error("`tags` belongs to a sub-shader or a pass");
            return;
        }
        if (args.empty())
            Error("`tags` takes one or more Key=Value pairs");
        for (const Token& t : args)
        {
            // Split at the first `=`, so `A=B=C` gives key A and value B=C. Both sides must be
            // non-empty, and a key given again replaces its earlier value.
            size_t eq = t.text.find('=');
            if (eq == std::string::npos || eq == 0 || eq + 1 == t.text.size())
            {
                Error("bad tag '" + t.text + "': tags are written Key=Value");
                continue;
            }
            (*tags)[t.text.substr(0, eq)] = t.text.substr(eq + 1);
        }
    }

    void Pass(const std::vector<Token>& args)
    {
        if (m_Out.subShaders.empty())
        {
            Error("a pass belongs to a sub-shader: `subshader` first");
            return;
        }
        if (args.size() != 1 || args[0].text.empty())
        {
            Error("`pass` takes one name: pass \"<name>\"");
            return;
        }
        ShaderSourceFilePass pass;
        pass.line = m_Line;
        pass.pass.m_State.m_Name = args[0].text;
        // The state is filled in on the local pass before push_back copies it into the sub-shader;
        // changes made through `s` after that would be lost.
        ShaderSourceState& s = pass.pass.m_State;
        // Authored defaults: opaque drawing.
        s.zClip.val = 1;
        // The numbers are those of the word tables: 4 is lequal, 2 back, 8 always. 255 sets the
        // eight low bits of the stencil masks.
        s.zTest.val = 4;
        s.zWrite.val = 1;
        s.culling.val = 2;
        s.stencilReadMask.val = 255;
        s.stencilWriteMask.val = 255;
        s.stencilOp.comp.val = 8;
        s.stencilOpFront.comp.val = 8;
        s.stencilOpBack.comp.val = 8;
        m_Out.subShaders.back().passes.push_back(pass);
        m_InPass = true;
    }

    void GrabPass(const std::vector<Token>& args)
    {
        if (m_Out.subShaders.empty())
        {
            Error("a grab pass belongs to a sub-shader: `subshader` first");
            return;
        }
        if (args.size() > 1 || (args.size() == 1 && !IsIdentifier(args[0].text)))
        {
            Error("`grabpass` takes at most one texture property name: grabpass [_BehindTex]");
            return;
        }
        // A grab pass gets no drawing defaults, as State refuses to work on it. State, Keywords
        // and Code recognise it by m_Type.
        ShaderSourceFilePass pass;
        pass.line = m_Line;
        pass.pass.m_Type = kShaderSourceGrabPass;
        if (!args.empty())
            pass.pass.m_TextureName = args[0].text;
        m_Out.subShaders.back().passes.push_back(pass);
        // Makes the grab pass the current one, so that `tags` reaches it and stray code is
        // reported as standing in a grab pass.
        m_InPass = true;
    }

    // One value: a number, a word of `words`, or "[_Property]".
    template <size_t N>
    bool Value(const std::string& stateName, const Token& token, const WordValue (&words)[N],
               ShaderSourceFloatValue& out)
    {
        const std::string& t = token.text;
        // A reference needs at least one character between the brackets; `[]` falls through and
        // ends as a bad value. For `[_Cull]` the name becomes _Cull and val 0; a non-empty name
        // marks the value as coming from a property.
        if (t.size() > 2 && t.front() == '[' && t.back() == ']')
        {
            std::string prop = t.substr(1, t.size() - 2);
            if (!IsIdentifier(prop))
            {
                Error("bad property name '" + prop + "' in state '" + stateName + "'");
                return false;
            }
            out.name = prop;
            out.val = 0;
            return true;
        }
        for (const WordValue& w : words)
            if (t == w.word)
            {
                // Clearing the name undoes an earlier reference: `state cull [_Cull]` followed by
                // `state cull off` must leave 0 with no name.
                out.val = w.value;
                out.name.clear();
                return true;
            }
        // Numbers are taken as they are, so `ztest 4` equals `ztest lequal`. When this fails too,
        // `out` is left as it was and the earlier or default value stays.
        float f = 0;
        if (ParseFloat(t, f))
        {
            out.val = f;
            out.name.clear();
            return true;
        }
        Error("bad value '" + t + "' for state '" + stateName + "' (" + WordList(words) + ", a number or [property])");
        return false;
    }

    // Builds the mask from its letters in any order: r 8, g 4, b 2, a 1, so `rgb` gives 14 and
    // `rgba` 15.
    bool ColourMask(const Token& token, ShaderSourceFloatValue& out)
    {
        const std::string& t = token.text;
        if (t.size() > 2 && t.front() == '[')
        {
            const WordValue none[] = {{"0", 0}};
            return Value("colmask", token, none, out);
        }
        if (t == "0")
        {
            out.val = 0;
            return true;
        }
        int mask = 0;
        for (char c : t)
        {
            int bit = c == 'r' ? 8 : c == 'g' ? 4 : c == 'b' ? 2 : c == 'a' ? 1 : -1;
            // A negative bit is an unknown letter; a bit already in the mask is a letter given
            // twice, as in `rr`.
            if (bit < 0 || (mask & bit))
            {
                Error("bad value '" + t + "' for state 'colmask' (letters of rgba, or 0)");
                return false;
            }
            mask |= bit;
        }
        if (mask == 0)
        {
            Error("`state colmask` takes letters of rgba, or 0");
            return false;
        }
        out.val = static_cast<float>(mask);
        out.name.clear();
        return true;
    }

    // Edits the current pass's state in place, so the last of two `state cull` lines wins. args[0]
    // is the state's name and `values` counts what follows it.
    void State(const std::vector<Token>& args)
    {
        ShaderSourceFilePass* pass = CurrentPass();
        if (!pass)
        {
            Error("`state` belongs to a pass");
            return;
        }
        if (pass->pass.m_Type == kShaderSourceGrabPass)
        {
            Error("`state` belongs to a pass that draws, not to a grab pass");
            return;
        }
        if (args.size() < 2)
        {
            Error("`state` takes a state name and its value");
            return;
        }
        ShaderSourceState& s = pass->pass.m_State;
        const std::string& name = args[0].text;
        const size_t values = args.size() - 1;
        // Reports a wrong count and returns false, which lets the chain below run on to its last
        // branch. That branch names the known states again, so that the line is not also reported
        // as an unknown state; a new state has to be added there as well as to the chain.
        auto expect = [&](size_t lo, size_t hi) {
            if (values < lo || values > hi)
            {
                Error("wrong number of values for state '" + name + "'");
                return false;
            }
            return true;
        };
        // Offsets, the stencil reference and the stencil masks have no words of their own, but
        // Value needs a table; they take a number or a property.
        const WordValue none[] = {{"", 0}};
        if (name == "cull" && expect(1, 1))
            Value(name, args[1], kCullWords, s.culling);
        else if (name == "ztest" && expect(1, 1))
            Value(name, args[1], kCompareWords, s.zTest);
        else if (name == "zwrite" && expect(1, 1))
            Value(name, args[1], kOnOffWords, s.zWrite);
        else if (name == "zclip" && expect(1, 1))
            Value(name, args[1], kOnOffWords, s.zClip);
        else if (name == "alphatomask" && expect(1, 1))
            Value(name, args[1], kOnOffWords, s.alphaToMask);
        else if (name == "lighting" && expect(1, 1))
        {
            // `lighting` is a plain switch with no room for a property name, so the value is read
            // into a local and a property is refused.
            ShaderSourceFloatValue v;
            if (Value(name, args[1], kOnOffWords, v))
            {
                if (!v.name.empty())
                    Error("state 'lighting' takes on or off, not a property");
                s.lighting = v.val != 0;
            }
        }
        else if (name == "blend" && expect(1, 4))
        {
            ShaderSourceRTBlendState& b = s.rtBlend[0];
            if (values == 1 && args[1].text == "off")
            {
                // Whole values are assigned, so that a property name left by an earlier `blend`
                // goes along with the number.
                b.srcBlend = {1, {}};
                b.destBlend = {0, {}};
                b.srcBlendAlpha = {1, {}};
                b.destBlendAlpha = {0, {}};
            }
            else if (values == 2 || values == 4)
            {
                if (Value(name, args[1], kBlendWords, b.srcBlend) && Value(name, args[2], kBlendWords, b.destBlend))
                {
                    // The alpha factors follow the colour factors unless given: `blend srcalpha
                    // oneminussrcalpha` stores 5 and 10 in both pairs. The copies must come before
                    // the third and fourth values are read, or they would undo them.
                    b.srcBlendAlpha = b.srcBlend;
                    b.destBlendAlpha = b.destBlend;
                    if (values == 4)
                    {
                        Value(name, args[3], kBlendWords, b.srcBlendAlpha);
                        Value(name, args[4], kBlendWords, b.destBlendAlpha);
                    }
                }
            }
            else
                Error("`state blend` takes off, two factors or four factors");
        }
        else if (name == "blendop" && expect(1, 2))
        {
            ShaderSourceRTBlendState& b = s.rtBlend[0];
            if (Value(name, args[1], kBlendOpWords, b.blendOp))
            {
                // The alpha operation likewise starts as a copy, which a second value replaces.
                b.blendOpAlpha = b.blendOp;
                if (values == 2)
                    Value(name, args[2], kBlendOpWords, b.blendOpAlpha);
            }
        }
        else if (name == "colmask" && expect(1, 1))
            ColourMask(args[1], s.rtBlend[0].colMask);
        else if (name == "offset" && expect(2, 2))
        {
            Value(name, args[1], none, s.offsetFactor);
            Value(name, args[2], none, s.offsetUnits);
        }
        else if (name == "stencil" && expect(2, 2))
        {
            const std::string& what = args[1].text;
            const Token& v = args[2];
            if (what == "ref")
                Value("stencil ref", v, none, s.stencilRef);
            else if (what == "readmask")
                Value("stencil readmask", v, none, s.stencilReadMask);
            else if (what == "writemask")
                Value("stencil writemask", v, none, s.stencilWriteMask);
            else if (what == "comp" || what == "pass" || what == "fail" || what == "zfail")
            {
                // Parsed once into a local, so a bad value gives one error and leaves all three
                // sets unchanged.
                ShaderSourceFloatValue value;
                bool ok = what == "comp" ? Value("stencil comp", v, kCompareWords, value)
                                         : Value("stencil " + what, v, kStencilOpWords, value);
                // The three sets receive the same value, as the directive has no way to name a
                // face. The chained conditions pick the member: `zfail` writes op->zFail in each.
                if (ok)
                    for (ShaderSourceStencilOp* op : {&s.stencilOp, &s.stencilOpFront, &s.stencilOpBack})
                        (what == "comp" ? op->comp : what == "pass" ? op->pass : what == "fail" ? op->fail : op->zFail) =
                            value;
            }
            else
                Error("unknown stencil state '" + what + "' (ref, readmask, writemask, comp, pass, fail, zfail)");
        }
        else if (name != "cull" && name != "ztest" && name != "zwrite" && name != "zclip" && name != "alphatomask" &&
                 name != "lighting" && name != "blend" && name != "blendop" && name != "colmask" &&
                 name != "offset" && name != "stencil")
            Error("unknown state '" + name +
                  "' (cull, ztest, zwrite, zclip, alphatomask, lighting, blend, blendop, colmask, offset, stencil)");
    }

    // The set is built locally and stored only at the end, so one with an error leaves the pass as
    // it was.
    void Keywords(const std::vector<Token>& args)
    {
        ShaderSourceFilePass* pass = CurrentPass();
        if (!pass)
        {
            Error("`keywords` belongs to a pass");
            return;
        }
        if (pass->pass.m_Type == kShaderSourceGrabPass)
        {
            Error("`keywords` belongs to a pass that draws, not to a grab pass");
            return;
        }
        ShaderSourceKeywordSet set;
        set.line = m_Line;
        size_t first = 0;
        // `local` has this meaning only as the first argument; further on it is an ordinary
        // keyword. Alone it leaves the set empty, which is reported below.
        if (!args.empty() && args[0].text == "local")
        {
            set.local = true;
            first = 1;
        }
        for (size_t i = first; i < args.size(); ++i)
        {
            // `_` is stored as an empty string, which EnumerateShaderSourceVariants leaves out of
            // a variant's lists. `_ FOG` is thus a set of two entries, one of them adding no
            // keyword.
            std::string k = args[i].text == "_" ? std::string() : args[i].text;
            if (!k.empty() && !IsIdentifier(k))
            {
                Error("bad keyword '" + args[i].text + "': keywords are identifiers, \"_\" for none");
                return;
            }
            // A repeated keyword, `_` included, would make two identical variants.
            for (const std::string& other : set.keywords)
                if (other == k)
                {
                    Error("keyword '" + args[i].text + "' is listed twice in its set");
                    return;
                }
            set.keywords.push_back(k);
        }
        if (set.keywords.empty())
        {
            Error("`keywords` takes one or more keywords");
            return;
        }
        // The count is the product of the set sizes. With sets of 4 and 8 already stored, a new
        // one of 8 gives 256 and is accepted, while one of 9 gives 288 and is dropped.
        size_t variants = set.keywords.size();
        for (const ShaderSourceKeywordSet& other : pass->keywordSets)
            variants *= other.keywords.size();
        if (variants > kMaxVariantsPerPass)
        {
            Error("the pass's keyword sets make " + std::to_string(variants) + " variants, more than " +
                  std::to_string(kMaxVariantsPerPass));
            return;
        }
        pass->keywordSets.push_back(set);
    }

    std::string m_Path;
    ShaderSourceFile& m_Out;
    std::vector<std::string>& m_Errors;
    // Counted from 1 and set by Run before a line is handled; errors and the line fields of the
    // results take it from here.
    int m_Line = 0;
    bool m_SawShader = false;
    // True from a `pass` or `grabpass` to the next `subshader`; decides whether `lod` is allowed
    // and where `tags` and code go.
    bool m_InPass = false;
};
} // namespace

bool ParseShaderSource(const std::string& path, const std::string& text, ShaderSourceFile& out,
                       std::vector<std::string>& errors)
{
    // `errors` may already hold messages from elsewhere, so success means that this call has added
    // none, not that the list is empty.
    const size_t before = errors.size();
    // Keeps the results of an earlier call out of `out`. After a failure it holds whatever was
    // understood, so use it only when the result is true.
    out = ShaderSourceFile();
    Parser(path, out, errors).Run(text);
    return errors.size() == before;
}

std::vector<ShaderSourceVariant> EnumerateShaderSourceVariants(const std::vector<ShaderSourceKeywordSet>& sets)
{
    // Begins with one empty variant, which each set multiplies. The sets `_ FOG` and `A B` give A,
    // B, FOG A, FOG B in that order. A set without keywords would leave no variants at all;
    // Keywords refuses such a set.
    std::vector<ShaderSourceVariant> variants(1);
    for (const ShaderSourceKeywordSet& set : sets)
    {
        std::vector<ShaderSourceVariant> next;
        for (const ShaderSourceVariant& v : variants)
            for (const std::string& k : set.keywords)
            {
                ShaderSourceVariant n = v;
                if (!k.empty())
                    (set.local ? n.localKeywords : n.globalKeywords).push_back(k);
                next.push_back(n);
            }
        variants.swap(next);
    }
    return variants;
}
