#include "Classes/UI/KeyboardDelegate.h"
#include <algorithm>
#include <vector>
#include "Classes/InputEngineEntries.h"
#include "Platform/Foundation/NSAssertionHandler.h"
#include "Platform/Foundation/NSRunLoop.h"
#include "Runtime/Utilities/UTF8.h"

namespace
{
std::unique_ptr<KeyboardDelegate>& TheInstance()
{
    static std::unique_ptr<KeyboardDelegate> instance;
    return instance;
}

bool g_HideInputRequest = false;
bool g_HideInputPending = false;

constexpr double kHideDelay = 0.05;
constexpr const char* kSource = "Classes/UI/Keyboard";

std::u16string FromUtf8(const char* text)
{
    return text != nullptr ? ConvertUTF8toUTF16(std::string_view(text)) : std::u16string();
}

std::string ToUtf8(const std::u16string& text)
{
    return ConvertUTF16toUTF8(std::u16string_view(text));
}

bool IsHighSurrogate(char16_t u)
{
    return u >= 0xD800 && u <= 0xDBFF;
}

// The text with range replaced; the range is clamped to the text.
std::u16string Replaced(const std::u16string& text, KeyboardRange range, const std::u16string& s)
{
    const size_t location = std::min(range.location, text.size());
    const size_t length = std::min(range.length, text.size() - location);
    std::u16string result = text;
    result.replace(location, length, s);
    return result;
}
} // namespace

void KeyboardDelegate::Initialize()
{
    NS_ASSERT(!TheInstance(), "[KeyboardDelegate Initialize] called after creating keyboard", kSource, 178);
    if (!TheInstance())
        TheInstance() = std::make_unique<KeyboardDelegate>();
}

KeyboardDelegate* KeyboardDelegate::Instance()
{
    if (!TheInstance())
        TheInstance() = std::make_unique<KeyboardDelegate>();
    return TheInstance().get();
}

KeyboardDelegate* KeyboardDelegate::Existing()
{
    return TheInstance().get();
}

void KeyboardDelegate::Destroy()
{
    TheInstance().reset();
}

void KeyboardDelegate::StartReorientation()
{
    if (KeyboardDelegate* keyboard = Existing(); keyboard && keyboard->m_Active)
        keyboard->m_Rotating = true;
}

void KeyboardDelegate::FinishReorientation()
{
    if (KeyboardDelegate* keyboard = Existing())
        keyboard->m_Rotating = false;
}

KeyboardDelegate::KeyboardDelegate()
{
    NS_ASSERT(!TheInstance(), "You can have only one instance of KeyboardDelegate", kSource, 222);
    m_TextField.hidden = false; // the field sits in its toolbar; the toolbar is what hides
}

KeyboardDelegate::~KeyboardDelegate()
{
    CancelDelayedHide();
}

void KeyboardDelegate::SetStatus(int status)
{
    m_Status = status;
    ForwardKeyboardStatus(status);
}

void KeyboardDelegate::CancelDelayedHide()
{
    if (m_DelayedHide != 0)
    {
        NSRunLoop::mainRunLoop()->removeTimer(m_DelayedHide);
        m_DelayedHide = 0;
    }
}

void KeyboardDelegate::DelayedHide(void* self)
{
    KeyboardDelegate* keyboard = static_cast<KeyboardDelegate*>(self);
    keyboard->m_DelayedHide = 0;
    keyboard->hideUIDelayed();
}

bool KeyboardDelegate::editViewHidden() const
{
    return EditView().hidden;
}

void KeyboardDelegate::setKeyboardParams(const KeyboardParam& param)
{
    if (!EditView().hidden)
    {
        CancelDelayedHide();
        // New traits take effect only on an input brought up again.
        if (param.multiline != m_CachedParam.multiline || param.secure != m_CachedParam.secure ||
            param.keyboardType != m_CachedParam.keyboardType ||
            param.autocorrectionType != m_CachedParam.autocorrectionType ||
            param.appearance != m_CachedParam.appearance)
            hideUIDelayed();
    }
    // The request's texts belong to the caller: keep no pointer to them.
    m_CachedParam = param;
    m_CachedParam.text = nullptr;
    m_CachedParam.placeholder = nullptr;
    m_KeyboardType = param.keyboardType;
    if (m_Active)
        hide();

    m_InitialText = FromUtf8(param.text);
    m_CharacterLimit = param.characterLimit;
    const int64_t autocapitalization =
        (param.keyboardType == 3 || param.keyboardType == 7 || param.keyboardType == 10) ? 0 : 2;
    m_Multiline = param.multiline;
    KeyboardTextInput& input = m_Multiline ? m_TextView : m_TextField;
    input.text = m_InitialText;
    input.keyboardType = param.keyboardType;
    input.autocorrectionType = param.autocorrectionType;
    input.keyboardAppearance = param.appearance;
    input.autocapitalizationType = autocapitalization;
    input.secureTextEntry = param.secure;
    input.selection = KeyboardRange{input.text.size(), 0};
    if (!m_Multiline)
        input.placeholder = FromUtf8(param.placeholder);

    shouldHideInput(g_HideInputRequest);
    SetStatus(kKeyboardVisible);
    m_Active = true;
}

void KeyboardDelegate::show()
{
    showUI();
}

void KeyboardDelegate::hide()
{
    hideUI();
}

void KeyboardDelegate::showUI()
{
    CancelDelayedHide();
    KeyboardTextInput& input = activeInput();
    if (!input.firstResponder)
    {
        EditView().hidden = true;
        EditView().inSuperview = true;
        input.firstResponder = true;
    }
}

void KeyboardDelegate::hideUI()
{
    CancelDelayedHide();
    NSRunLoop* loop = NSRunLoop::mainRunLoop();
    m_DelayedHide = loop->addTimer(loop->currentTime() + kHideDelay, 0.0, &KeyboardDelegate::DelayedHide, this);
}

void KeyboardDelegate::hideUIDelayed()
{
    activeInput().firstResponder = false;
    EditView().inSuperview = false;
    EditView().hidden = true;
}

void KeyboardDelegate::systemHideKeyboard()
{
    if (m_Rotating)
        return;
    m_Active = EditView().firstResponder;
    EditView().hidden = true;
    m_Area = CGRect();
}

void KeyboardDelegate::shouldHideInput(bool flag)
{
    switch (m_KeyboardType)
    {
        case 0:
        case 1:
        case 2:
        case 3:
        case 7:
        case 9:
        case 10: m_InputHidden = flag; break;
        default: m_InputHidden = false; break;
    }
}

void KeyboardDelegate::updateInputHidden()
{
    if (g_HideInputPending)
    {
        shouldHideInput(g_HideInputRequest);
        g_HideInputPending = false;
    }
    m_TextField.returnKeyType = m_InputHidden ? 9 : 0;
    EditView().hidden = m_InputHidden;
    activeInput().hidden = m_InputHidden;
}

void KeyboardDelegate::positionInput(const CGRect& keyboard, float x, float y)
{
    m_Area = CGRect{x, y, keyboard.width, keyboard.height};
    updateInputHidden();
}

void KeyboardDelegate::keyboardDidShow()
{
    m_Active = true;
}

CGRect KeyboardDelegate::queryArea() const
{
    // The edit view's own frame is not modelled: the area is the keyboard's.
    return m_Area;
}

KeyboardRange KeyboardDelegate::querySelection() const
{
    if (m_InputHidden && m_HiddenSelection.length != 0)
        return m_HiddenSelection;
    return activeInput().selection;
}

void KeyboardDelegate::assignSelection(KeyboardRange range)
{
    KeyboardTextInput& input = activeInput();
    const size_t location = std::min(range.location, input.text.size());
    input.selection = KeyboardRange{location, std::min(range.length, input.text.size() - location)};
    if (m_InputHidden)
        m_HiddenSelection = range;
}

std::u16string KeyboardDelegate::getText() const
{
    if (m_Status == kKeyboardCanceled)
        return m_InitialText;
    return activeInput().text;
}

void KeyboardDelegate::setText(const std::u16string& text)
{
    activeInput().text = text;
    activeInput().selection = KeyboardRange{text.size(), 0};
    m_HiddenSelection = KeyboardRange{text.size(), 0};
}

void KeyboardDelegate::becomeFirstResponder()
{
    if (m_Status == kKeyboardVisible)
        activeInput().firstResponder = true;
}

void KeyboardDelegate::textInputDone()
{
    if (m_Status == kKeyboardVisible)
        SetStatus(kKeyboardDone);
    hide();
}

void KeyboardDelegate::textInputCancel()
{
    SetStatus(kKeyboardCanceled);
    hide();
}

void KeyboardDelegate::textInputLostFocus()
{
    if (m_Status == kKeyboardVisible)
        SetStatus(kKeyboardLostFocus);
    hide();
}

bool KeyboardDelegate::textFieldShouldReturn()
{
    textInputDone();
    return true;
}

void KeyboardDelegate::textDidChange()
{
    ForwardKeyboardText(ToUtf8(activeInput().text).c_str());
}

bool KeyboardDelegate::shouldChangeText(KeyboardRange range, const std::u16string& replacement)
{
    const std::u16string& current = activeInput().text;
    if (range.location > current.size() || range.length > current.size() - range.location)
        return false;
    // An edit that brings an emoji changes nothing: neither the limit's cut nor the hidden
    // input's own edit may let it in.
    if (ContainsEmoji(replacement))
        return false;
    return CurrentTextShouldChange(current, range, replacement);
}

bool KeyboardDelegate::CurrentTextShouldChange(const std::u16string& current, KeyboardRange range,
                                               const std::u16string& s)
{
    const size_t limit = m_CharacterLimit > 0 ? static_cast<size_t>(m_CharacterLimit) : 0;
    if (limit != 0)
    {
        const size_t total = current.size() + s.size() - range.length;
        if (total > limit && total >= current.size())
        {
            size_t fits = 0;
            if (current.size() - range.length < limit)
                fits = std::min(s.size(), range.length + limit - current.size());
            // Never keep half of a surrogate pair.
            if (fits > 0 && fits < s.size() && IsHighSurrogate(s[fits - 1]))
                --fits;
            const std::u16string part = s.substr(0, fits);
            activeInput().text = Replaced(current, range, part);
            activeInput().selection = KeyboardRange{range.location + part.size(), 0};
            return false;
        }
    }
    if (m_InputHidden && m_HiddenSelection.length != 0)
    {
        activeInput().text = Replaced(current, m_HiddenSelection, s);
        const size_t caret = std::min(m_HiddenSelection.location, current.size()) + s.size();
        m_HiddenSelection = KeyboardRange{caret, 0};
        assignSelection(KeyboardRange{caret, 0});
        return false;
    }
    m_HiddenSelection = KeyboardRange{range.location + s.size(), 0};
    return true;
}

void KeyboardDelegate::typeText(KeyboardRange range, const std::u16string& replacement)
{
    const std::u16string before = activeInput().text;
    if (shouldChangeText(range, replacement))
    {
        KeyboardTextInput& input = activeInput();
        input.text = Replaced(input.text, range, replacement);
        input.selection = KeyboardRange{range.location + replacement.size(), 0};
    }
    if (activeInput().text != before)
        textDidChange();
}

void KeyboardShowDeferred()
{
    if (KeyboardDelegate* keyboard = KeyboardDelegate::Existing())
        keyboard->show();
}

void KeyboardDropFocus()
{
    if (KeyboardDelegate* keyboard = KeyboardDelegate::Existing())
        keyboard->textInputLostFocus();
}

int KeyboardStatus()
{
    KeyboardDelegate* keyboard = KeyboardDelegate::Existing();
    return keyboard ? keyboard->status() : kKeyboardVisible;
}

void SetKeyboardHideInputRequest(bool hide)
{
    g_HideInputRequest = hide;
    g_HideInputPending = true;
}
