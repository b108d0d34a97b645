#pragma once
// The on-screen keyboard service: one object that owns a hidden single-line text field and a
// hidden multi-line text view, brings one of them up with the traits of a keyboard request,
// filters and limits what is typed, and reports text and status changes to the engine. Here it
// is the keyboard's model (requests, text, selection, limits, status); nothing is drawn.
// Main thread only.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include "Platform/UIKit/CGGeometry.h"

// A keyboard request.
struct KeyboardParam
{
    const char* text = nullptr; // UTF-8; null: empty
    const char* placeholder = nullptr;
    int64_t keyboardType = 0;
    int64_t autocorrectionType = 0;
    int64_t appearance = 0;
    bool multiline = false;
    bool secure = false;
    int32_t characterLimit = 0; // UTF-16 units; 0: no limit
};

struct KeyboardRange
{
    size_t location = 0;
    size_t length = 0;
};

// One of the two inputs: its text, caret and selection, traits and visibility.
struct KeyboardTextInput
{
    std::u16string text;
    KeyboardRange selection;
    std::u16string placeholder;
    int64_t keyboardType = 0;
    int64_t autocorrectionType = 0;
    int64_t keyboardAppearance = 0;
    int64_t autocapitalizationType = 0;
    bool secureTextEntry = false;
    int64_t returnKeyType = 0; // 0 default, 9 done
    bool hidden = true;
    bool inSuperview = false;
    bool firstResponder = false;
};

enum KeyboardStatusValue
{
    kKeyboardVisible = 0,
    kKeyboardDone = 1,
    kKeyboardCanceled = 2,
    kKeyboardLostFocus = 3,
};

class KeyboardDelegate
{
public:
    // Creates the single instance; a second call is reported through the assertion handler and
    // keeps the one there is.
    static void Initialize();
    // The instance, created when there is none.
    static KeyboardDelegate* Instance();
    // The instance, or null.
    static KeyboardDelegate* Existing();
    // Drops the instance (tests, and the end of the process).
    static void Destroy();
    static void StartReorientation();
    static void FinishReorientation();

    // Opens a keyboard request.
    void setKeyboardParams(const KeyboardParam& param);
    void show();
    void hide();
    void showUI();
    // Hides after 0.05 seconds on the main run loop, so that a show right after keeps it up.
    void hideUI();
    void hideUIDelayed();
    // The system keyboard went away (ignored while the interface rotates).
    void systemHideKeyboard();
    void shouldHideInput(bool flag);
    void updateInputHidden();
    // The system keyboard's rectangle in view coordinates, its top at y (hardware layout).
    void positionInput(const CGRect& keyboard, float x, float y);

    CGRect queryArea() const;
    KeyboardRange querySelection() const;
    void assignSelection(KeyboardRange range);
    // The request's initial text after a cancel, otherwise the active input's text.
    std::u16string getText() const;
    void setText(const std::u16string& text);
    bool active() const { return m_Active; }
    int status() const { return m_Status; }
    int characterLimit() const { return m_CharacterLimit; }
    void setCharacterLimit(int limit) { m_CharacterLimit = limit; }
    bool canGetSelection() const { return m_CanGetSelection; }
    bool inputHidden() const { return m_InputHidden; }
    bool multiline() const { return m_Multiline; }
    void becomeFirstResponder();

    // Events.
    void textInputDone();
    void textInputCancel();
    void textInputLostFocus();
    bool textFieldShouldReturn();
    // The platform's question before an edit of the active input: replace range by replacement?
    // NO when the range lies beyond the text, when the replacement holds an emoji, or when the
    // shell has made the change itself (character limit, hidden input).
    bool shouldChangeText(KeyboardRange range, const std::u16string& replacement);
    // The active input's text changed: the whole text goes to the engine.
    void textDidChange();
    // What the platform does when a key is typed or text pasted: asks, applies, reports.
    void typeText(KeyboardRange range, const std::u16string& replacement);
    void keyboardDidShow();

    KeyboardTextInput& textField() { return m_TextField; }
    KeyboardTextInput& textView() { return m_TextView; }
    KeyboardTextInput& activeInput() { return m_Multiline ? m_TextView : m_TextField; }
    const KeyboardTextInput& activeInput() const { return m_Multiline ? m_TextView : m_TextField; }
    bool editViewHidden() const;

    KeyboardDelegate();
    ~KeyboardDelegate();
    KeyboardDelegate(const KeyboardDelegate&) = delete;
    KeyboardDelegate& operator=(const KeyboardDelegate&) = delete;

private:
    void SetStatus(int status);
    void CancelDelayedHide();
    bool CurrentTextShouldChange(const std::u16string& current, KeyboardRange range, const std::u16string& s);
    KeyboardTextInput& EditView() { return m_Multiline ? m_TextView : m_FieldToolbar; }
    const KeyboardTextInput& EditView() const { return m_Multiline ? m_TextView : m_FieldToolbar; }
    static void DelayedHide(void* self);

    KeyboardTextInput m_TextView;
    KeyboardTextInput m_TextField;
    // The bar that carries the text field (only its visibility is modelled).
    KeyboardTextInput m_FieldToolbar;
    KeyboardParam m_CachedParam;
    CGRect m_Area;
    std::u16string m_InitialText;
    int64_t m_KeyboardType = 0;
    bool m_Multiline = false;
    bool m_InputHidden = false;
    bool m_Active = false;
    int m_Status = kKeyboardVisible;
    int m_CharacterLimit = 0;
    bool m_Rotating = false;
    KeyboardRange m_HiddenSelection;
    bool m_CanGetSelection = false;
    uint64_t m_DelayedHide = 0;
};

// True when any composed character of text is an emoji.
bool ContainsEmoji(const std::u16string& text);

// The engine's entries: show a request set before; drop focus (the scene loader); the status
// (0 when there is no instance).
void KeyboardShowDeferred();
void KeyboardDropFocus();
int KeyboardStatus();
// The process-wide hide-input request, applied at the next request or keyboard placement.
void SetKeyboardHideInputRequest(bool hide);
