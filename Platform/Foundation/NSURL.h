#pragma once
// A URL as the system hands it to the application (a link opened, a web page continued). Made
// only from a text that can be a URL: not empty, without blanks or control characters.
#include <memory>
#include <string>

class NSURL
{
public:
    // Null when the text makes no URL.
    static std::shared_ptr<NSURL> URLWithString(const std::string& text);
    // Whether the text can be a URL (the rule URLWithString applies).
    static bool IsURLText(const std::string& text);

    const std::string& absoluteString() const { return m_Text; }
    // The part before the first ":" when it is a scheme (a letter, then letters, digits, "+", "-"
    // or "."), in lower case; empty otherwise.
    std::string scheme() const;

private:
    explicit NSURL(std::string text) : m_Text(std::move(text)) {}
    std::string m_Text;
};
