// The XML form of property lists, read with a small bounded parser: every read checks the end of
// the text, and nesting is limited, so outside files cannot overrun or exhaust the stack.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include "Platform/Foundation/NSPropertyList.h"

namespace
{
class XmlReader
{
public:
    XmlReader(const char* text, size_t length) : m_Text(text), m_End(text + length), m_At(text) {}

    bool ParseDocument(NSPropertyListValue& out, std::string& error)
    {
        SkipMisc();
        std::string name;
        bool selfClosing = false;
        if (!ReadStartTag(name, selfClosing) || name != "plist")
            return Fail(error, "no plist element");
        if (selfClosing)
            return Fail(error, "the plist element is empty");
        SkipMisc();
        if (!ParseValue(out, 1, error))
            return false;
        SkipMisc();
        if (!ReadEndTag("plist"))
            return Fail(error, "the plist element does not end after its value");
        return true;
    }

private:
    bool Fail(std::string& error, const char* reason)
    {
        if (error.empty())
            error = std::string(reason) + " (at offset " + std::to_string(m_At - m_Text) + ")";
        return false;
    }

    bool StartsWith(const char* literal) const
    {
        const size_t length = strlen(literal);
        return static_cast<size_t>(m_End - m_At) >= length && memcmp(m_At, literal, length) == 0;
    }

    void SkipSpace()
    {
        while (m_At < m_End && (*m_At == ' ' || *m_At == '\t' || *m_At == '\r' || *m_At == '\n'))
            ++m_At;
    }

    // Skips blanks, comments, the XML declaration and the document type.
    void SkipMisc()
    {
        for (;;)
        {
            SkipSpace();
            const char* close = nullptr;
            if (StartsWith("<!--"))
                close = "-->";
            else if (StartsWith("<?"))
                close = "?>";
            else if (StartsWith("<!"))
                close = ">";
            if (close == nullptr)
                return;
            const char* found = Find(m_At + 2, close);
            m_At = found != nullptr ? found + strlen(close) : m_End;
        }
    }

    const char* Find(const char* from, const char* literal) const
    {
        const size_t length = strlen(literal);
        for (const char* p = from; p + length <= m_End; ++p)
        {
            if (memcmp(p, literal, length) == 0)
                return p;
        }
        return nullptr;
    }

    // "<name attributes...>" or "<name .../>".
    bool ReadStartTag(std::string& name, bool& selfClosing)
    {
        if (m_At >= m_End || *m_At != '<' || m_At + 1 >= m_End || m_At[1] == '/')
            return false;
        const char* p = m_At + 1;
        const char* nameStart = p;
        while (p < m_End && *p != '>' && *p != '/' && *p != ' ' && *p != '\t' && *p != '\r' && *p != '\n')
            ++p;
        name.assign(nameStart, p);
        while (p < m_End && *p != '>')
            ++p;
        if (p >= m_End || name.empty())
            return false;
        selfClosing = p[-1] == '/';
        m_At = p + 1;
        return true;
    }

    bool ReadEndTag(const char* name)
    {
        SkipSpace();
        const std::string tag = std::string("</") + name;
        if (!StartsWith(tag.c_str()))
            return false;
        const char* p = m_At + tag.size();
        while (p < m_End && (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n'))
            ++p;
        if (p >= m_End || *p != '>')
            return false;
        m_At = p + 1;
        return true;
    }

    // The text up to the next '<', with the five predefined entities and character references.
    bool ReadText(std::string& text, std::string& error)
    {
        text.clear();
        while (m_At < m_End && *m_At != '<')
        {
            if (*m_At != '&')
            {
                text += *m_At++;
                continue;
            }
            const char* semicolon = static_cast<const char*>(memchr(m_At, ';', m_End - m_At));
            if (semicolon == nullptr || semicolon - m_At > 12)
                return Fail(error, "a bad entity");
            const std::string entity(m_At + 1, semicolon);
            if (entity == "amp")
                text += '&';
            else if (entity == "lt")
                text += '<';
            else if (entity == "gt")
                text += '>';
            else if (entity == "quot")
                text += '"';
            else if (entity == "apos")
                text += '\'';
            else if (entity.size() >= 2 && entity[0] == '#')
            {
                const bool hex = entity[1] == 'x';
                char* end = nullptr;
                const unsigned long code = strtoul(entity.c_str() + (hex ? 2 : 1), &end, hex ? 16 : 10);
                if (*end != '\0' || code == 0 || code > 0x10FFFF)
                    return Fail(error, "a bad character reference");
                AppendUtf8(text, static_cast<uint32_t>(code));
            }
            else
                return Fail(error, "an unknown entity");
            m_At = semicolon + 1;
        }
        return true;
    }

    static void AppendUtf8(std::string& text, uint32_t code)
    {
        if (code < 0x80)
            text += static_cast<char>(code);
        else if (code < 0x800)
        {
            text += static_cast<char>(0xC0 | (code >> 6));
            text += static_cast<char>(0x80 | (code & 0x3F));
        }
        else if (code < 0x10000)
        {
            text += static_cast<char>(0xE0 | (code >> 12));
            text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            text += static_cast<char>(0x80 | (code & 0x3F));
        }
        else
        {
            text += static_cast<char>(0xF0 | (code >> 18));
            text += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            text += static_cast<char>(0x80 | (code & 0x3F));
        }
    }

    // The text of an element whose start tag was read: empty when self-closing.
    bool ReadElementText(const std::string& name, bool selfClosing, std::string& text, std::string& error)
    {
        text.clear();
        if (selfClosing)
            return true;
        if (!ReadText(text, error))
            return false;
        if (!ReadEndTag(name.c_str()))
            return Fail(error, "an element is not closed");
        return true;
    }

    bool ParseValue(NSPropertyListValue& out, int depth, std::string& error)
    {
        if (depth > kPropertyListMaxDepth)
            return Fail(error, "nested too deep");
        std::string name;
        bool selfClosing = false;
        if (!ReadStartTag(name, selfClosing))
            return Fail(error, "a value element is expected");
        out = NSPropertyListValue();
        std::string text;
        if (name == "true" || name == "false")
        {
            out = NSPropertyListValue::Bool(name == "true");
            return ReadElementText(name, selfClosing, text, error);
        }
        if (name == "string" || name == "date" || name == "data")
        {
            if (!ReadElementText(name, selfClosing, text, error))
                return false;
            out = NSPropertyListValue::String(text);
            return true;
        }
        if (name == "integer" || name == "real")
        {
            if (!ReadElementText(name, selfClosing, text, error))
                return false;
            char* end = nullptr;
            errno = 0;
            if (name == "integer")
                out = NSPropertyListValue::Integer(strtoll(text.c_str(), &end, 10));
            else
                out = NSPropertyListValue::Double(strtod(text.c_str(), &end));
            if (text.empty() || end == nullptr || *end != '\0' || errno == ERANGE)
                return Fail(error, "a bad number");
            return true;
        }
        if (name == "array" || name == "dict")
        {
            const bool isDictionary = name == "dict";
            out.kind = isDictionary ? NSPropertyListValue::kDictionary : NSPropertyListValue::kArray;
            if (selfClosing)
                return true;
            for (;;)
            {
                SkipMisc();
                if (ReadEndTag(name.c_str()))
                    return true;
                if (m_At >= m_End)
                    return Fail(error, "the text ends inside a collection");
                if (!isDictionary)
                {
                    out.array.emplace_back();
                    if (!ParseValue(out.array.back(), depth + 1, error))
                        return false;
                    continue;
                }
                std::string keyTag;
                bool keySelfClosing = false;
                std::string key;
                if (!ReadStartTag(keyTag, keySelfClosing) || keyTag != "key")
                    return Fail(error, "a dictionary entry does not start with its key");
                if (!ReadElementText(keyTag, keySelfClosing, key, error))
                    return false;
                SkipMisc();
                NSPropertyListValue value;
                if (!ParseValue(value, depth + 1, error))
                    return false;
                out.dictionary.emplace_back(key, std::move(value));
            }
        }
        return Fail(error, "an unknown value element");
    }

    const char* m_Text;
    const char* m_End;
    const char* m_At;
};
} // namespace

bool NSPropertyListFromXML(const char* text, size_t length, NSPropertyListValue& out, std::string& error)
{
    out = NSPropertyListValue();
    error.clear();
    if (text == nullptr)
        return false;
    XmlReader reader(text, length);
    if (!reader.ParseDocument(out, error))
    {
        out = NSPropertyListValue();
        return false;
    }
    return true;
}
