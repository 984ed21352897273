/*
 * Checks the behaviour of the UI widgets through their public calls: buttons, toggles, sliders,
 * drop-downs, input fields, scroll views and images, plus the UTF-8 helpers behind character
 * limits. A test builds a widget on a fresh object, attaches listeners that record what they
 * receive, calls setters or player actions, and compares the record with the final value. Player
 * actions are refused when the widget cannot be used, while setters work regardless, and
 * notifications follow real changes. The listener tests cover handlers that remove themselves,
 * destroy their widget or set it again while an event is running.
 */
#include "platform/core/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/Utf8.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

namespace brix {
namespace {

// NaN is neither below nor above a limit, so a clamp made of comparisons lets it through. Setters
// have to catch it separately.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

struct WidgetTest : ::testing::Test {
    Engine e;
    // Each call creates another object, by default with the same name "W", and the engine keeps
    // the component. Tests hold plain pointers that end with the object.
    template <class W> W* make(const std::string& name = "W") {
        return e.createObject(name)->addComponent<W>();
    }
};

// ---------------------------------------------------------------- player presses

// Every press a player can make, with a way to tell whether it took effect.
struct Press {
    const char* widget;
    // Builds a new widget per call, so a blocker applied to one does not affect the next.
    std::function<Selectable*(WidgetTest&)> make;
    std::function<bool(Selectable*)> press; // returns what the widget reported
    // Looks at the widget's state or a counter, independently of what press returned, to catch a
    // press that reports failure and still acts.
    std::function<bool(Selectable*)> tookEffect;
};

TEST_F(WidgetTest, PlayerPressesNeedInteractableEnabledAndActive) {
    // Shared by all Button widgets made below, so it is set back to zero before each press.
    int clicks = 0;
    const Press presses[] = {
        {"Button",
         [&](WidgetTest& t) {
             Button* b = t.make<Button>();
             b->onClick.addListener([&] { ++clicks; });
             return b;
         },
         [](Selectable* s) { return static_cast<Button*>(s)->click(); },
         [&](Selectable*) { return clicks > 0; }},
        {"Toggle", [](WidgetTest& t) { return t.make<Toggle>(); },
         [](Selectable* s) { return static_cast<Toggle*>(s)->click(); },
         [](Selectable* s) { return static_cast<Toggle*>(s)->isOn(); }},
        {"Slider", [](WidgetTest& t) { return t.make<Slider>(); },
         [](Selectable* s) { return static_cast<Slider*>(s)->setValueFromUser(0.5f); },
         [](Selectable* s) { return static_cast<Slider*>(s)->value() == 0.5f; }},
        {"Dropdown",
         [](WidgetTest& t) {
             Dropdown* d = t.make<Dropdown>();
             // Two options are needed: a drop-down starts at index 0, so only selecting index 1
             // shows a change.
             d->addOptions({"Low", "High"});
             return d;
         },
         [](Selectable* s) { return static_cast<Dropdown*>(s)->select(1); },
         [](Selectable* s) { return static_cast<Dropdown*>(s)->value() == 1; }},
        {"InputField", [](WidgetTest& t) { return t.make<InputField>(); },
         [](Selectable* s) { return static_cast<InputField*>(s)->setTextFromUser("typed"); },
         [](Selectable* s) { return static_cast<InputField*>(s)->text() == "typed"; }},
    };
    const std::pair<const char*, std::function<void(Selectable*)>> blockers[] = {
        {"not interactable", [](Selectable* s) { s->interactable = false; }},
        {"component disabled", [](Selectable* s) { s->setEnabled(false); }},
        {"object inactive", [](Selectable* s) { s->gameObject().setActive(false); }},
        {"parent inactive",
         [this](Selectable* s) {
             GameObject* parent = e.createObject("Parent");
             // The widget's own object stays switched on here; the press must be refused because
             // of its parent alone.
             s->gameObject().setParent(parent);
             parent->setActive(false);
         }},
    };
    for (const Press& p : presses) {
        // Five widgets and four blockers give 20 refused presses, followed by one accepted press
        // per widget to show that the refusals came from the blockers.
        for (const auto& [why, block] : blockers) {
            clicks = 0;
            Selectable* w = p.make(*this);
            block(w);
            EXPECT_FALSE(p.press(w)) << p.widget << " " << why;
            EXPECT_FALSE(p.tookEffect(w)) << p.widget << " " << why;
        }
        clicks = 0;
        Selectable* w = p.make(*this);
        EXPECT_TRUE(w->isInteractable());
        EXPECT_TRUE(p.press(w)) << p.widget;
        EXPECT_TRUE(p.tookEffect(w)) << p.widget;
    }
}

TEST_F(WidgetTest, ValuesSetFromCodeAreTakenWhateverTheInteractableFlag) {
    Toggle* t = make<Toggle>();
    Slider* s = make<Slider>();
    // With this flag off, click() and setValueFromUser() would be refused, as the test above
    // shows. The plain setters must still change the value and notify.
    t->interactable = s->interactable = false;
    int notes = 0;
    t->onValueChanged.addListener([&](bool) { ++notes; });
    s->onValueChanged.addListener([&](float) { ++notes; });
    t->setIsOn(true);
    s->setValue(0.25f);
    EXPECT_TRUE(t->isOn());
    EXPECT_FLOAT_EQ(s->value(), 0.25f);
    EXPECT_EQ(notes, 2);
}

// ---------------------------------------------------------------- toggle

TEST_F(WidgetTest, ToggleNotifiesOnlyWhenTheStateChanges) {
    Toggle* t = make<Toggle>();
    std::vector<bool> got;
    t->onValueChanged.addListener([&](bool on) { got.push_back(on); });
    t->setIsOn(false); // same as before
    t->setIsOn(true);
    t->setIsOn(true);
    // Switches the toggle off silently, so the next click turns it on and is reported as true a
    // second time.
    t->setIsOnWithoutNotify(false);
    EXPECT_FALSE(t->isOn());
    t->click();
    t->click();
    // The first true comes from setIsOn, the other two values from the two clicks.
    EXPECT_EQ(got, (std::vector<bool>{true, true, false}));
}

// ---------------------------------------------------------------- slider

TEST_F(WidgetTest, SliderKeepsItsValueInRangeAndNotifiesRealChanges) {
    Slider* s = make<Slider>();
    std::vector<float> got;
    s->onValueChanged.addListener([&](float v) { got.push_back(v); });
    // Widening the range leaves the value at 0, so no note is sent.
    s->setMaxValue(10);
    s->setValue(12);   // clamped to 10
    s->setValue(11);   // still 10: no note
    s->setValue(kNaN); // ignored
    // An infinite value is clamped like any other and gives the minimum, 0. As a limit, below,
    // infinity is ignored just as NaN is.
    s->setValue(-std::numeric_limits<float>::infinity());
    s->setMaxValue(kNaN);
    s->setMinValue(std::numeric_limits<float>::infinity());
    EXPECT_EQ(got, (std::vector<float>{10, 0}));
    EXPECT_FLOAT_EQ(s->maxValue(), 10);

    s->setValue(7.6f);
    s->setWholeNumbers(true); // rounds the value: a change
    EXPECT_FLOAT_EQ(s->value(), 8);
    s->setValue(8.2f); // rounds to the same value
    // The limit drops below the current value of 8, so the slider moves to 5 and reports it.
    s->setMaxValue(5); // the value moves with the limit
    EXPECT_EQ(got, (std::vector<float>{10, 0, 7.6f, 8, 5}));
    EXPECT_FLOAT_EQ(s->normalizedValue(), 1.0f);
    // Half of the range 0 to 5 is 2.5, which whole numbers turn into 3. That is a change and
    // becomes the sixth note.
    s->setNormalizedValue(0.5f);
    EXPECT_FLOAT_EQ(s->value(), 3) << "2.5 rounds away from zero";

    s->setValueWithoutNotify(1);
    EXPECT_FLOAT_EQ(s->value(), 1);
    // Still six notes: the silent setter changed the value to 1 without adding one.
    EXPECT_EQ(got.size(), 6u);
}

TEST_F(WidgetTest, SliderRangeEdgeCases) {
    struct Case {
        float min, max;
        bool whole;
        float set, expect;
    };
    // A reversed range acts as if its ends were swapped: with 5 and 1, setting 7 gives 5 and
    // setting 0 gives 1. From 0.2 to 0.8, rounding 0.5 would leave the range, so the value stays
    // unrounded.
    const Case cases[] = {
        {0, 1, false, 0.3f, 0.3f}, {5, 1, false, 7, 5},
        {5, 1, false, 0, 1},                                       // reversed range
        {2, 2, false, 9, 2},       {0.2f, 0.8f, true, 0.5f, 0.5f}, // no whole number inside
        {-3, 3, true, -1.6f, -2},  {0, 100, true, 49.5f, 50},
    };
    for (const Case& c : cases) {
        Slider* s = make<Slider>();
        s->setWholeNumbers(c.whole);
        s->setMaxValue(c.max);
        s->setMinValue(c.min);
        s->setValue(c.set);
        EXPECT_FLOAT_EQ(s->value(), c.expect) << c.min << ".." << c.max << " set " << c.set;
        // The range 2 to 2 has no width, so a plain division would give NaN, and NaN fails both
        // this check and the next.
        EXPECT_GE(s->normalizedValue(), 0.0f);
        EXPECT_LE(s->normalizedValue(), 1.0f);
    }
}

// ---------------------------------------------------------------- drop-down

TEST_F(WidgetTest, DropdownIndexStaysValidAndCaptionFollows) {
    Dropdown* d = make<Dropdown>();
    Text* caption = e.createObject("Caption")->addComponent<Text>();
    d->captionText = caption;
    std::vector<int32_t> got;
    d->onValueChanged.addListener([&](int32_t v) { got.push_back(v); });

    // The value stays 0, which is no change, so nothing is sent.
    d->setValue(3); // no options: stays 0
    EXPECT_EQ(d->value(), 0);
    EXPECT_EQ(d->selectedText(), "");
    d->addOptions({"Low", "Medium", "High"});
    EXPECT_EQ(caption->text, "Low");
    d->setValue(7); // clamped to the last
    EXPECT_EQ(caption->text, "High");
    d->setValue(99); // still the last: no note
    // Clamped up to the first option, which adds the 0 to the notes.
    d->setValue(-4);
    // Silent for listeners, yet the caption must still follow.
    d->setValueWithoutNotify(1);
    EXPECT_EQ(caption->text, "Medium");
    d->clearOptions(); // silent
    EXPECT_EQ(d->value(), 0);
    EXPECT_EQ(caption->text, "");
    d->addOption("Only");
    d->setValue(0); // unchanged
    EXPECT_EQ(caption->text, "Only");
    // Of all the calls above, two were notified changes: 7 clamped to index 2, and -4 clamped to
    // index 0.
    EXPECT_EQ(got, (std::vector<int32_t>{2, 0}));

    EXPECT_TRUE(d->show());
    EXPECT_TRUE(d->isExpanded());
    // Unlike setValue, select() refuses an index outside the list instead of clamping it.
    EXPECT_FALSE(d->select(1)) << "no such option";
    // Choosing the current option changes nothing but still succeeds, and it closes the list.
    EXPECT_TRUE(d->select(0));
    EXPECT_FALSE(d->isExpanded());
}

// ---------------------------------------------------------------- input field

TEST_F(WidgetTest, InputFieldNotifiesChangesAndMirrorsItsText) {
    InputField* f = make<InputField>();
    Text* shown = e.createObject("Text")->addComponent<Text>();
    Text* hint = e.createObject("Hint")->addComponent<Text>();
    f->textComponent = shown;
    f->placeholder = hint;
    std::vector<std::string> got;
    f->onValueChanged.addListener([&](const std::string& s) { got.push_back(s); });

    f->setText("Room 12");
    // Setting the same text again sends no event.
    f->setText("Room 12");
    EXPECT_EQ(shown->text, "Room 12");
    EXPECT_FALSE(hint->enabled());
    f->setTextWithoutNotify("");
    // The placeholder is hidden while there is text and returns when the text is emptied, even by
    // the silent setter.
    EXPECT_TRUE(hint->enabled());
    f->setTextFromUser("abc");
    f->setCharacterLimit(2); // cuts the text: a change
    f->setCharacterLimit(5); // nothing to cut
    // The three entries come from the first setText, from typing "abc", and from the limit of 2
    // cutting it to "ab".
    EXPECT_EQ(got, (std::vector<std::string>{"Room 12", "abc", "ab"}));
    EXPECT_EQ(shown->text, "ab");
}

TEST_F(WidgetTest, CharacterLimitCountsCharactersNotBytes) {
    struct Case {
        std::string typed;
        int limit;
        std::string kept;
    };
    // A valid sequence counts as one character whatever its byte length; a malformed byte counts
    // as one by itself. A limit of 0 means no limit. The string with a zero byte is built with its
    // length so that the byte survives.
    const Case cases[] = {
        {"Parvolinde", 5, "Parvo"},
        {"\xC3\xA9t\xC3\xA9 ok", 3, "\xC3\xA9t\xC3\xA9"},                        // é t é
        {"\xE2\x88\x9E\xE2\x88\x9E\xE2\x88\x9E", 2, "\xE2\x88\x9E\xE2\x88\x9E"}, // ∞∞∞
        {"\xF0\x9F\x98\x80x", 1, "\xF0\x9F\x98\x80"},                            // one 4-byte character
        {"\xE2\x88", 1, "\xE2"},        // cut-off sequence: bytes count alone
        {"\xFF\xFEzz", 3, "\xFF\xFEz"}, // malformed bytes
        {std::string("a\0b", 3), 2, std::string("a\0", 2)},
        {"", 4, ""},
        {"no limit at all", 0, "no limit at all"},
    };
    for (const Case& c : cases) {
        InputField* f = make<InputField>();
        f->setCharacterLimit(c.limit);
        // Returns true even when the text is cut or, for the empty case, does not change: the
        // result says that the input was accepted.
        ASSERT_TRUE(f->setTextFromUser(c.typed));
        EXPECT_EQ(f->text(), c.kept) << c.typed;
        // With a limit of 0 the length may exceed it, so the bound is checked for positive limits
        // alone.
        if (c.limit > 0) {
            EXPECT_LE(utf8::length(f->text()), static_cast<size_t>(c.limit));
        }
    }
    InputField* big = make<InputField>();
    big->setCharacterLimit(-3);
    // A negative limit is stored as 0, so the megabyte of text below must be kept in full.
    EXPECT_EQ(big->characterLimit(), 0);
    std::string huge(1 << 20, 'x');
    big->setTextFromUser(huge);
    EXPECT_EQ(big->text().size(), huge.size());
}

TEST_F(WidgetTest, OneFocusedFieldAndEndEditOnLosingIt) {
    InputField* a = make<InputField>("A");
    InputField* b = make<InputField>("B");
    std::vector<std::string> ended;
    // The prefix tells the two fields apart in one shared list, so the order of their events is
    // checked as well.
    a->onEndEdit.addListener([&](const std::string& s) { ended.push_back("A:" + s); });
    b->onEndEdit.addListener([&](const std::string& s) { ended.push_back("B:" + s); });

    EXPECT_FALSE(a->isFocused());
    a->setTextFromUser("hello"); // typing gives the focus
    EXPECT_TRUE(a->isFocused());
    // Moving the focus adds "A:hello" to the list; submit() below then adds "B:x".
    b->activateInputField(); // focusing another ends the first edit
    EXPECT_FALSE(a->isFocused());
    EXPECT_TRUE(b->isFocused());
    b->setTextFromUser("x");
    b->submit();
    EXPECT_FALSE(b->isFocused());
    b->submit(); // not editing any more: nothing
    a->activateInputField();
    a->gameObject().setActive(false); // hiding drops the focus without an end-edit event
    a->gameObject().setActive(true);
    EXPECT_FALSE(a->isFocused());
    // The field lost its focus when its object was hidden, so there is no edit to end and nothing
    // is recorded.
    a->deactivateInputField();
    EXPECT_EQ(ended, (std::vector<std::string>{"A:hello", "B:x"}));

    Engine other;
    InputField* c = other.createObject("C")->addComponent<InputField>();
    c->activateInputField();
    // Activated after c on purpose: with one focus for all engines, this call would take it from
    // c.
    b->activateInputField();
    EXPECT_TRUE(c->isFocused()) << "each client program has its own focus";
}

// ---------------------------------------------------------------- scroll view and image

TEST_F(WidgetTest, ScrollPositionStaysNormalized) {
    ScrollRect* s = make<ScrollRect>();
    std::vector<Vec2> got;
    s->onValueChanged.addListener([&](Vec2 p) { got.push_back(p); });
    EXPECT_EQ(s->normalizedPosition(), (Vec2{0, 1})) << "starts at the top";
    // The view already starts at a vertical position of 1, so no event follows.
    s->setVerticalNormalizedPosition(1); // unchanged
    s->setVerticalNormalizedPosition(-2);
    s->setHorizontalNormalizedPosition(0.5f);
    s->setNormalizedPosition({kNaN, kNaN});
    // The axes are handled separately: 7 is clamped to 1, while NaN leaves the vertical position
    // at 0. The event carries {1, 0}.
    s->setNormalizedPosition({7, kNaN});
    EXPECT_EQ(got, (std::vector<Vec2>{{0, 0}, {0.5f, 0}, {1, 0}}));

    Image* img = make<Image>();
    img->setFillAmount(1.5f);
    EXPECT_FLOAT_EQ(img->fillAmount(), 1.0f);
    img->setFillAmount(0.25f);
    img->setFillAmount(kNaN);
    // NaN leaves the last good amount in place.
    EXPECT_FLOAT_EQ(img->fillAmount(), 0.25f);
}

// ---------------------------------------------------------------- listeners from code

TEST_F(WidgetTest, RuntimeListenersRunInOrderAndCanBeRemoved) {
    Button* b = make<Button>();
    std::vector<std::string> got;
    ListenerId first = b->onClick.addListener([&] { got.push_back("first"); });
    // Declared ahead of its assignment because the listener captures it by reference and reads it
    // when the event runs, after addListener has returned the id.
    ListenerId second;
    second = b->onClick.addListener([&] {
        got.push_back("second");
        b->onClick.removeListener(second); // removes itself while it runs
        // A listener added during an event waits for the next one. This line also uses the
        // captures after the listener has removed itself, so the event must keep the running
        // function alive until it returns.
        b->onClick.addListener([&] { got.push_back("late"); });
    });
    b->onClick.addListener([&] {
        got.push_back("third");
        // In the second click the id is already gone, and removing it again has no effect.
        b->onClick.removeListener(first); // the one before: already ran
    });
    EXPECT_FALSE(b->onClick.addListener(nullptr)) << "an empty function is not a listener";
    b->click();
    EXPECT_EQ(got, (std::vector<std::string>{"first", "second", "third"}));
    got.clear();
    b->click();
    // By now "first" and "second" have been removed. "late" was added last and runs last.
    EXPECT_EQ(got, (std::vector<std::string>{"third", "late"}));
    b->onClick.removeAllListeners();
    got.clear();
    b->click();
    EXPECT_TRUE(got.empty());
}

TEST_F(WidgetTest, ListenerRemovedDuringTheEventIsNotCalledAfterwards) {
    Toggle* t = make<Toggle>();
    std::vector<std::string> got;
    // Has to exist before the listener that captures it; the id is filled in below, before the
    // event is raised.
    ListenerId victim;
    t->onValueChanged.addListener([&](bool) {
        got.push_back("a");
        t->onValueChanged.removeListener(victim);
    });
    victim = t->onValueChanged.addListener([&](bool) { got.push_back("victim"); });
    t->setIsOn(true);
    // The event must look at removals as it goes along. Walking an untouched copy of the list
    // would still call "victim".
    EXPECT_EQ(got, (std::vector<std::string>{"a"}));
}

TEST_F(WidgetTest, ListenerThatDestroysItsWidgetAtOnceStopsTheEvent) {
    Button* b = make<Button>();
    // Taken in advance because the listener needs the object itself, and b points to a destroyed
    // component after the click.
    GameObject* obj = &b->gameObject();
    std::vector<std::string> got;
    b->onClick.addListener([&] {
        got.push_back("destroyer");
        e.destroyImmediate(obj);
    });
    b->onClick.addListener([&] { got.push_back("after"); });
    // The click is still reported as taken although its button is gone, so click() must not read
    // the widget's members after the event.
    EXPECT_TRUE(b->click());
    EXPECT_EQ(got, (std::vector<std::string>{"destroyer"}));
    EXPECT_EQ(e.find("W"), nullptr);
    // One more frame, to show that the engine keeps running after the widget went away in the
    // middle of an event.
    e.tick(0.02f);
}

TEST_F(WidgetTest, DeferredDestructionOrDeactivationLetsTheOtherListenersRun) {
    Slider* s = make<Slider>();
    std::vector<std::string> got;
    s->onValueChanged.addListener([&](float) {
        got.push_back("hide");
        s->gameObject().setActive(false);
        // This destruction is deferred: the slider lives on until the tick below, so the second
        // listener still gets its call.
        e.destroy(&s->gameObject());
    });
    s->onValueChanged.addListener([&](float v) { got.push_back("saw " + std::to_string(int(v * 10))); });
    s->setValue(0.5f);
    EXPECT_EQ(got, (std::vector<std::string>{"hide", "saw 5"}));
    e.tick(0.02f);
    EXPECT_TRUE(e.findObjectsOfType<Slider>(true).empty());
}

TEST_F(WidgetTest, EveryListenerSeesTheValueOfItsOwnEvent) {
    Slider* s = make<Slider>();
    std::vector<std::string> got;
    s->onValueChanged.addListener([&](float v) {
        got.push_back("L1 " + std::to_string(int(v * 10)));
        // Exactly 0.5 triggers the correction, so the nested event with 0.9 does not start
        // another.
        if (v == 0.5f) s->setValue(0.9f); // a listener that corrects the value again
    });
    s->onValueChanged.addListener([&](float v) { got.push_back("L2 " + std::to_string(int(v * 10))); });
    s->setValue(0.5f);
    // The nested event runs in full inside the first listener: L1 sees 5, then L1 and L2 see 9,
    // then the outer event resumes and L2 gets its own 5, although the slider already holds 0.9.
    EXPECT_EQ(got, (std::vector<std::string>{"L1 5", "L1 9", "L2 9", "L2 5"}));
    EXPECT_FLOAT_EQ(s->value(), 0.9f);
}

TEST_F(WidgetTest, ListenersThatSetTheirWidgetForeverAreCut) {
    Slider* s = make<Slider>();
    // Bounds the chain even without a depth limit: at 1000 the clamped value would stop changing
    // and the events would end.
    s->setMaxValue(1000);
    s->setWholeNumbers(true);
    s->onValueChanged.addListener([&](float v) { s->setValue(v + 1); });
    s->setValue(1);
    // Staying below 1000 shows that the depth limit cut the chain, and not the end of the range.
    EXPECT_LT(s->value(), 1000.0f);
    EXPECT_TRUE(e.log().contains("nested too deeply"));
}

// ---------------------------------------------------------------- text helpers

TEST(Utf8Test, LengthCountsEachMalformedByteOnce) {
    // Overlong forms, surrogates and code points past U+10FFFF are not decoded as characters, so
    // each of their bytes counts as one.
    const std::pair<std::string, size_t> cases[] = {
        {"", 0},
        {"abc", 3},
        {"\xC3\xA9", 1},
        {"\xF0\x9F\x98\x80", 1},
        {"\xC0\xAF", 2},         // overlong form
        {"\xED\xA0\x80", 3},     // surrogate code point
        {"\xF4\x90\x80\x80", 4}, // beyond U+10FFFF
        {"\x80\x80", 2},
        {"\xE2\x82", 2},
    };
    for (const auto& [text, n] : cases) {
        EXPECT_EQ(utf8::length(text), n) << ::testing::PrintToString(text);
        // No case is longer than four characters, so a limit of 100 must return the bytes
        // unchanged, malformed ones included.
        EXPECT_EQ(utf8::truncate(text, 100), text);
        EXPECT_EQ(utf8::truncate(text, 0), "");
    }
}

} // namespace
} // namespace brix
