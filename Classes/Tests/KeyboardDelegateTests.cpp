/*
 * Takes the single KeyboardDelegate through the life of a text request: parameters, typed edits,
 * selection, showing and hiding, and the closing status. Edits go in through typeText or
 * shouldChangeText, and results are read from getText, status and the recorder's list of calls.
 * The delegate is shared by the process, so the fixture destroys it before and after each test.
 * The test of show after hide also puts the main run loop on a virtual clock, so the moments it
 * checks are the ones it names.
 */
#include <gtest/gtest.h>
#include <string>
#include "Classes/UI/KeyboardDelegate.h"
#include "InputEngineRecorder.h"
#include "Platform/Foundation/NSAssertionHandler.h"
#include "Platform/Foundation/NSRunLoop.h"

namespace
{
std::vector<std::string> g_Assertions;
// The handler is a plain function pointer and cannot carry state, which is why the list it fills
// is a global.
void RecordAssertion(const char* condition, const char*, const char*, int line)
{
    g_Assertions.push_back(std::string(condition) + " @" + std::to_string(line));
}

class KeyboardDelegateTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Instance() would otherwise hand back a delegate left by an earlier test, with its text,
        // limit and status.
        KeyboardDelegate::Destroy();
        m_Keyboard = KeyboardDelegate::Instance();
    }
    void TearDown() override { KeyboardDelegate::Destroy(); }

    // A null text opens an empty input, and a limit of 0 means no limit.
    void Open(const char* text, int limit, int64_t type = 0, bool multiline = false)
    {
        KeyboardParam param;
        param.text = text;
        param.characterLimit = limit;
        param.keyboardType = type;
        param.multiline = multiline;
        m_Keyboard->setKeyboardParams(param);
    }
    void TypeAtEnd(const std::u16string& s)
    {
        // Locations count UTF-16 units, so size() is the position just past the last unit, and
        // length 0 makes this an insertion.
        m_Keyboard->typeText(KeyboardRange{m_Keyboard->activeInput().text.size(), 0}, s);
    }

    // As a member it exists before SetUp and until after TearDown, so it is the sink for the whole
    // life of the delegate under test.
    InputEngineRecorder m_Recorder;
    KeyboardDelegate* m_Keyboard = nullptr;
};
} // namespace

TEST_F(KeyboardDelegateTest, TheCharacterLimitCutsWhatIsTyped)
{
    struct Case
    {
        const char* name;
        const char16_t* initial;
        int limit;
        KeyboardRange range;
        std::u16string typed;
        // true leaves the edit to the caller. false means the delegate has refused it or has
        // already put in the shortened text itself.
        bool answer;
        std::u16string result;
    };
    // In "cut to fit" one unit is free, so "xyz" shrinks to "x". In "replace within the limit"
    // removing "bc" leaves 3 of 5 units, so "xy" fits and gives "axyde". The shortening replace
    // ends at 5 units, above the limit of 3, but passes because the text had 8. U+20000 takes two
    // units: with one free it is dropped whole, with two free it stays and the "x" after it goes.
    const Case cases[] = {
        {"cut to fit", u"abcd", 5, {4, 0}, u"xyz", false, u"abcdx"},
        {"full text unchanged", u"abcde", 5, {5, 0}, u"x", false, u"abcde"},
        {"fits", u"abc", 5, {3, 0}, u"xy", true, u"abcxy"},
        {"no limit", u"abcdef", 0, {6, 0}, u"ghij", true, u"abcdefghij"},
        {"replace within the limit", u"abcde", 5, {1, 2}, u"xyz", false, u"axyde"},
        // A replace that shortens the text is never cut, even above a lowered limit.
        {"shortening replace over the limit", u"abcdefgh", 3, {0, 4}, u"x", true, u"xefgh"},
        // The cut never keeps half of a surrogate pair.
        {"surrogate pair not split", u"abcd", 5, {4, 0}, u"\U00020000", false, u"abcd"},
        {"pair kept whole when it fits", u"abc", 5, {3, 0}, u"\U00020000x", false, u"abc\U00020000"},
        {"range beyond the text refused", u"ab", 0, {2, 1}, u"x", false, u"ab"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Keyboard->setKeyboardParams(KeyboardParam{});
        // The text goes in ahead of the row's limit, which lets a row start with more text than
        // its limit allows.
        m_Keyboard->setText(c.initial);
        m_Keyboard->setCharacterLimit(c.limit);
        EXPECT_EQ(c.answer, m_Keyboard->shouldChangeText(c.range, c.typed));
        // Plays the platform's part, which makes the edit only after a true answer.
        if (c.answer)
            m_Keyboard->activeInput().text.replace(c.range.location, c.range.length, c.typed);
        EXPECT_EQ(c.result, m_Keyboard->getText());
    }
}

TEST_F(KeyboardDelegateTest, EmojiAreRefused)
{
    struct Case
    {
        std::u16string text;
        bool emoji;
    };
    // Several rows sit on either side of an edge: U+2B50 counts and U+2B51 does not, U+2199 counts
    // and U+219A does not. The lone high surrogate ends the string in the middle of a pair, so a
    // scan must not expect a second unit there.
    const Case cases[] = {
        {u"a\U0001F600", true},           // a face after a letter
        {u"a\U0001F1EB\U0001F1F7", true}, // a flag
        {u"\u00A9", true},
        {u"#\u20E3", true}, // keycap
        {u"\u2B50", true},
        {u"\u2B51", false},
        {u"\u2194", true},
        {u"\u2199", true},
        {u"\u219A", false},
        {u"\u3299", true},
        {u"hello, world", false},
        {u"\u00E9t\u00E9", false},
        {u"\U00020000", false}, // a supplementary ideograph
        {u"\xD83D", false},     // a lone high surrogate
        {u"", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::PrintToString(std::vector<int>(c.text.begin(), c.text.end())));
        EXPECT_EQ(c.emoji, ContainsEmoji(c.text));
        // Reopening restores "ab", so the range at 2 is valid in every row, and with no limit a
        // refusal can only come from the emoji check.
        Open("ab", 0);
        EXPECT_EQ(!c.emoji, m_Keyboard->shouldChangeText(KeyboardRange{2, 0}, c.text));
    }
}

TEST_F(KeyboardDelegateTest, AnEmojiCutToFitTheLimitStaysOut)
{
    Open("abcd", 6);
    // Two units are free, and the emoji straddles the cut. Looking for emoji only in the piece
    // that fits would let "x" through and give "abcdx", so the whole typed string has to be
    // examined.
    TypeAtEnd(u"x\U0001F600yz");
    EXPECT_EQ(u"abcd", m_Keyboard->getText());
}

TEST_F(KeyboardDelegateTest, EditsAreReportedWholeAndStatusesAsTheyChange)
{
    Open("hi", 0);
    TypeAtEnd(u"!");
    m_Keyboard->textInputDone();
    m_Keyboard->textInputDone(); // only from visible
    // Leaves no line in the recorded calls, because the status is already past visible.
    m_Keyboard->textInputLostFocus();
    m_Keyboard->textInputCancel(); // from any status
    EXPECT_EQ((std::vector<std::string>{"kbstatus 0", "kbtext hi!", "kbstatus 1", "kbstatus 2"}), m_Recorder.calls);
    // After a cancel the text is the request's own.
    EXPECT_EQ(u"hi", m_Keyboard->getText());
    EXPECT_EQ(2, KeyboardStatus());

    Open("x", 0);
    // Unlike a cancel, losing focus keeps the text as it stands.
    KeyboardDropFocus();
    EXPECT_EQ(kKeyboardLostFocus, m_Keyboard->status());
    EXPECT_EQ(u"x", m_Keyboard->getText());
}

TEST_F(KeyboardDelegateTest, RequestsSetTraitsOnTheInputTheyUse)
{
    KeyboardParam param;
    param.text = "mail@";
    param.placeholder = "address";
    param.keyboardType = 7;
    param.secure = true;
    m_Keyboard->setKeyboardParams(param);
    EXPECT_FALSE(m_Keyboard->multiline());
    EXPECT_EQ(u"mail@", m_Keyboard->textField().text);
    EXPECT_EQ(u"address", m_Keyboard->textField().placeholder);
    EXPECT_EQ(0, m_Keyboard->textField().autocapitalizationType);
    EXPECT_TRUE(m_Keyboard->textField().secureTextEntry);
    // The selection starts after the last of the five units of "mail@", so typing continues at the
    // end.
    EXPECT_EQ(5u, m_Keyboard->querySelection().location);
    EXPECT_TRUE(m_Keyboard->active());

    // Multiline requests use the text view instead of the text field, so the traits are read from
    // there.
    Open(nullptr, 0, 4, /*multiline*/ true);
    EXPECT_TRUE(m_Keyboard->multiline());
    EXPECT_EQ(u"", m_Keyboard->getText());
    EXPECT_EQ(2, m_Keyboard->textView().autocapitalizationType);
}

TEST_F(KeyboardDelegateTest, HiddenInputEditsAtTheShellsSelection)
{
    SetKeyboardHideInputRequest(true);
    Open("hello", 0, 0);
    ASSERT_TRUE(m_Keyboard->inputHidden());
    m_Keyboard->assignSelection(KeyboardRange{1, 3});
    EXPECT_EQ(1u, m_Keyboard->querySelection().location);
    EXPECT_EQ(3u, m_Keyboard->querySelection().length);
    // The platform's range is ignored: the shell's selection is replaced.
    EXPECT_FALSE(m_Keyboard->shouldChangeText(KeyboardRange{5, 0}, u"EY"));
    // The selection {1, 3} covers "ell", and "EY" takes its place. The caret then stands behind
    // the inserted text, at 1 + 2 = 3.
    EXPECT_EQ(u"hEYo", m_Keyboard->getText());
    EXPECT_EQ(3u, m_Keyboard->querySelection().location);

    // Keyboard types with their own input never hide it.
    Open("x", 0, 4);
    EXPECT_FALSE(m_Keyboard->inputHidden());
    // Withdrawn by hand because TearDown only destroys the delegate, while this request is made
    // outside it.
    SetKeyboardHideInputRequest(false);
    m_Keyboard->updateInputHidden();
}

TEST_F(KeyboardDelegateTest, AShowRightAfterAHideKeepsTheKeyboardUp)
{
    NSRunLoop* loop = NSRunLoop::mainRunLoop();
    loop->setVirtualClock(true, 0.0);
    Open("a", 0);
    m_Keyboard->show();
    ASSERT_TRUE(m_Keyboard->activeInput().firstResponder);

    m_Keyboard->hide();
    // At 0.03 the hide is still pending. If the following show did not call it off, the input
    // would have lost first responder by 0.2.
    loop->runUntilDate(0.03);
    m_Keyboard->show();
    loop->runUntilDate(0.2);
    EXPECT_TRUE(m_Keyboard->activeInput().firstResponder);

    m_Keyboard->hide();
    // With no show in between, the hide takes effect within 0.06 s of the call.
    loop->runUntilDate(0.26);
    EXPECT_FALSE(m_Keyboard->activeInput().firstResponder);
    // The main run loop is shared, so it goes back to the real clock for the tests that follow.
    loop->setVirtualClock(false);
}

TEST_F(KeyboardDelegateTest, RotationKeepsTheKeyboardAndItsArea)
{
    Open("a", 0);
    m_Keyboard->positionInput(CGRect{0, 400, 375, 267}, 0.0f, 400.0f);
    KeyboardDelegate::StartReorientation();
    // Between the start and the finish of a reorientation this call changes neither the area nor
    // the active state. The same call after the finish clears both.
    m_Keyboard->systemHideKeyboard();
    EXPECT_EQ(400.0, m_Keyboard->queryArea().y);
    EXPECT_TRUE(m_Keyboard->active());
    KeyboardDelegate::FinishReorientation();
    m_Keyboard->systemHideKeyboard();
    EXPECT_EQ(0.0, m_Keyboard->queryArea().height);
    EXPECT_FALSE(m_Keyboard->active());
}

TEST_F(KeyboardDelegateTest, ASecondInstanceIsReportedAndTheFirstStays)
{
    g_Assertions.clear();
    // Replaced for one call, so the assertion is recorded and the test runs on to see that the
    // first delegate is still the instance.
    NSAssertionHandlerFunction previous = NSSetAssertionHandler(&RecordAssertion);
    KeyboardDelegate::Initialize();
    EXPECT_EQ(m_Keyboard, KeyboardDelegate::Instance());
    NSSetAssertionHandler(previous);
    EXPECT_EQ(std::vector<std::string>{"[KeyboardDelegate Initialize] called after creating keyboard @178"},
              g_Assertions);
}
