/*
 * Checks how widget events reach the targets that scene data names for them. The tests build a
 * scene from JSON text with the widgets beside a Menu under one Canvas, operate a widget, and
 * compare what the Menu recorded. Target paths are resolved while loading, so a wrong path fails
 * the load. Message names and argument types are checked only when the event fires, and a mismatch
 * becomes a logged error. Listeners from data run first, in their listed order, and those added in
 * code follow.
 */
#include "platform/content/ContentLoader.h"
#include "platform/core/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/InputField.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UiRegistry.h"

#include <gtest/gtest.h>

#include <iterator>

namespace brix {
namespace {

// Stands for a menu controller: records the messages the widgets send it.
class Menu : public Component {
public:
    // Calls in the order they arrive, with the argument in the text, so one comparison checks
    // order and values together.
    std::vector<std::string> got;
    // Filled only by Any, which keeps the type of what it was sent; text in got could not tell 3
    // from 3.0.
    std::vector<Value> values;
    // What Kill destroys. It stays unset except in the test that needs it.
    ObjectRef victim;

    void Create() { got.push_back("Create"); }
    void SetMode(int32_t m) { got.push_back("SetMode " + std::to_string(m)); }
    void SetVolume(float v) { got.push_back("SetVolume " + std::to_string(int(v))); }
    // A Value parameter accepts an argument of whatever type, and also the empty Value that a
    // button click passes.
    void Any(Value v) { values.push_back(std::move(v)); }
    // Destroys the victim at once, in the middle of the event that sent the message. The call is
    // recorded first.
    void Kill() {
        got.push_back("Kill");
        if (victim) engine().destroyImmediate(victim.get());
    }

    // Ties the names used in scene data to the methods. A name that is not registered here, such
    // as "Crate", finds no receiver.
    static void describe(ComponentType<Menu>& t) {
        t.message("Create", &Menu::Create)
            .message("SetMode", &Menu::SetMode)
            .message("SetVolume", &Menu::SetVolume)
            .message("Any", &Menu::Any)
            .message("Kill", &Menu::Kill);
    }
};

// Static, so it outlives the fixture's loader and the one handed to the engine, both of which are
// built from it.
const ComponentRegistry& registry() {
    static const ComponentRegistry r = [] {
        ComponentRegistry x;
        registerUiComponents(x);
        x.add<Menu>();
        return x;
    }();
    return r;
}

struct EventTest : ::testing::Test {
    Engine e;
    // The directory need not exist, because scenes and templates are passed in as text.
    ContentLoader loader{"/nonexistent-brix-ui-data", registry()};

    // A scene of a "Canvas" with a "Menu" and the given widget objects as its children.
    std::string scene(const std::string& widgets) {
        // The widgets follow a comma after the Menu, so the string must hold at least one object;
        // several are separated by commas.
        return R"({"objects": [{"name": "Canvas", "children": [
                  {"name": "Menu", "components": [{"type": "Menu"}]}, )" +
               widgets + "]}]}";
    }
    // Builds the scene and attaches its roots to the engine, which then owns them. The error text
    // is copied out whatever the outcome, and the result tells whether the build succeeded.
    bool load(const std::string& widgets, std::string* error = nullptr) {
        std::vector<std::unique_ptr<GameObject>> roots;
        std::string err;
        bool ok = loader.buildSceneText(e, scene(widgets), "ui.json", roots, err);
        if (error) *error = err;
        for (auto& r : roots)
            e.attach(std::move(r));
        return ok;
    }
    // Looked up anew on each call. There is no null check, so a scene must have been loaded first;
    // the same goes for widget() and the name it is given.
    Menu& menu() { return *e.find("Canvas/Menu")->getComponent<Menu>(); }
    template <class W> W* widget(const std::string& name) {
        return e.find("Canvas/" + name)->getComponent<W>();
    }
};

TEST_F(EventTest, PersistentCallsFromDataReachTheirTargetBeforeRuntimeListeners) {
    ASSERT_TRUE(load(R"({"name": "Continue", "components": [{"type": "Button", "onClick": [
                           {"target": "Canvas/Menu", "message": "Create"},
                           {"target": "Canvas/Menu", "message": "SetMode", "argument": 2}]}]})"));
    Button* b = widget<Button>("Continue");
    ASSERT_EQ(b->onClick.persistentCalls().size(), 2u);
    // Added after the data listeners and expected to run after both. The lambda looks the Menu up
    // when the click happens.
    b->onClick.addListener([&] { menu().got.push_back("runtime"); });
    b->click();
    EXPECT_EQ(menu().got, (std::vector<std::string>{"Create", "SetMode 2", "runtime"}));
    EXPECT_TRUE(e.log().errors().empty());
}

TEST_F(EventTest, ArgumentsKeepTheirDataType) {
    // A number written without a fraction arrives as an int32_t, one with a fraction as a float,
    // so "3.0" stays a float although it is whole. The lowest int32_t is written as a subtraction
    // because 2147483648 does not fit the type before the minus is applied.
    const std::pair<const char*, Value> cases[] = {
        {"2", Value(int32_t{2})},
        {"-2147483648", Value(int32_t{-2147483647 - 1})},
        {"2.5", Value(2.5f)},
        {"3.0", Value(3.0f)},
        {"\"Team_1\"", Value("Team_1")},
        {"\"\"", Value("")},
        {"true", Value(true)},
        {"false", Value(false)},
    };
    // All cases go into one onClick list, so a single click delivers them in order and values[i]
    // belongs to cases[i]. The comma is left out before the first.
    std::string calls;
    for (const auto& [json, v] : cases)
        calls += std::string(calls.empty() ? "" : ", ") +
                 R"({"target": "Canvas/Menu", "message": "Any", "argument": )" + json + "}";
    ASSERT_TRUE(load(R"({"name": "B", "components": [{"type": "Button", "onClick": [)" + calls + "]}]}"));
    widget<Button>("B")->click();
    // Must stop the test on a mismatch, since the loop indexes values by the number of cases.
    ASSERT_EQ(menu().values.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(menu().values[i], cases[i].second)
            << cases[i].first << " gave " << menu().values[i].toString();
}

TEST_F(EventTest, ValueEventsPassTheNewValueUnlessAnArgumentIsGiven) {
    // The whole listener array, brackets included, and with no argument, so that the widget's own
    // value is passed on.
    const char* any = R"([{"target": "Canvas/Menu", "message": "Any"}])";
    ASSERT_TRUE(load(std::string(R"({"name": "T", "components": [{"type": "Toggle", "onValueChanged": )") +
                     any +
                     R"(}]},
        {"name": "S", "components": [{"type": "Slider", "maxValue": 10, "onValueChanged": )" +
                     any + R"(}]},
        {"name": "D", "components": [{"type": "Dropdown", "options": ["a", "b"], "onValueChanged": )" +
                     any + R"(}]},
        {"name": "I", "components": [{"type": "InputField", "onValueChanged": )" +
                     any + R"(, "onEndEdit": )" + any +
                     R"(}]},
        {"name": "R", "components": [{"type": "ScrollRect", "onValueChanged": )" +
                     any + R"(}]},
        {"name": "Fixed", "components": [{"type": "Toggle", "onValueChanged": [
            {"target": "Canvas/Menu", "message": "Any", "argument": 7}]}]},
        {"name": "Click", "components": [{"type": "Button", "onClick": )" +
                     any + "}]}"));
    widget<Toggle>("T")->setIsOn(true);
    widget<Slider>("S")->setValue(4.5f);
    widget<Dropdown>("D")->setValue(1);
    // Typing fires onValueChanged and submitting fires onEndEdit, which is why "hi" is expected
    // twice.
    widget<InputField>("I")->setTextFromUser("hi");
    widget<InputField>("I")->submit();
    // The two-part position arrives as a Vec3 with z = 0.
    widget<ScrollRect>("R")->setNormalizedPosition({0.5f, 0.25f});
    // The argument 7 from the data replaces the toggle's new value, true.
    widget<Toggle>("Fixed")->setIsOn(true);
    // A click has no value to pass, so the Menu gets an empty Value.
    widget<Button>("Click")->click();
    EXPECT_EQ(menu().values,
              (std::vector<Value>{Value(true), Value(4.5f), Value(int32_t{1}), Value("hi"), Value("hi"),
                                  Value(Vec3{0.5f, 0.25f, 0}), Value(int32_t{7}), Value()}));
}

TEST_F(EventTest, WrongMessageOrArgumentIsLoggedAsAnError) {
    // The load succeeds in spite of three bad listeners. On the click "Crate" has no receiver,
    // SetMode gets text where it takes an int32_t, and SetVolume gets nothing, as a click carries
    // no value.
    ASSERT_TRUE(load(R"({"name": "B", "components": [{"type": "Button", "onClick": [
                           {"target": "Canvas/Menu", "message": "Crate"},
                           {"target": "Canvas/Menu", "message": "SetMode", "argument": "two"},
                           {"target": "Canvas/Menu", "message": "SetVolume"},
                           {"target": "Canvas/Menu", "message": "Create"}]}]})"));
    widget<Button>("B")->click();
    std::vector<std::string> errors = e.log().errors();
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_NE(errors[0].find("Crate"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("no receiver"), std::string::npos) << errors[0];
    EXPECT_NE(errors[1].find("SetMode"), std::string::npos) << errors[1];
    EXPECT_NE(errors[2].find("SetVolume"), std::string::npos) << errors[2];
    // Create is listed last, so its arrival shows that the event went on after each error.
    EXPECT_EQ(menu().got, (std::vector<std::string>{"Create"})) << "a bad call does not stop the others";
}

TEST_F(EventTest, SetActiveShowsAndHidesTheTargetItself) {
    // Menu registers no SetActive: the message acts on the target object, and so it works while
    // the panel is inactive. Without an argument in the data, the toggle's new value decides.
    ASSERT_TRUE(load(R"({"name": "Panel", "active": false, "components": [{"type": "Menu"}]},
        {"name": "Open", "components": [{"type": "Button", "onClick": [
            {"target": "Canvas/Panel", "message": "SetActive", "argument": true}]}]},
        {"name": "Show", "components": [{"type": "Toggle", "onValueChanged": [
            {"target": "Canvas/Panel", "message": "SetActive"}]}]},
        {"name": "Bad", "components": [{"type": "Button", "onClick": [
            {"target": "Canvas/Panel", "message": "SetActive", "argument": 1}]}]})"));
    // The panel starts inactive and is reached through its parent's transform, which finds
    // inactive children too.
    GameObject* panel = &e.find("Canvas")->transform().find("Panel")->gameObject();
    ASSERT_NE(panel, nullptr);
    widget<Button>("Open")->click();
    EXPECT_TRUE(panel->activeSelf());
    widget<Toggle>("Show")->setIsOn(true);
    widget<Toggle>("Show")->setIsOn(false);
    EXPECT_FALSE(panel->activeSelf());
    // The panel is hidden at this point, so if the number 1 were taken as true it would show.
    // Instead the call is refused with an error.
    widget<Button>("Bad")->click();
    EXPECT_FALSE(panel->activeSelf());
    ASSERT_EQ(e.log().errors().size(), 1u);
    EXPECT_NE(e.log().errors()[0].find("needs a bool"), std::string::npos);
}

// Kill destroys the button whose onClick is still running. The event must notice this after the
// call and stop, because its remaining listeners went with the widget.
TEST_F(EventTest, PersistentListenerThatDestroysItsWidgetStopsTheEvent) {
    ASSERT_TRUE(load(R"({"name": "B", "components": [{"type": "Button", "onClick": [
                           {"target": "Canvas/Menu", "message": "Kill"},
                           {"target": "Canvas/Menu", "message": "Create"}]}]})"));
    Button* b = widget<Button>("B");
    menu().victim = &b->gameObject();
    bool runtimeRan = false;
    b->onClick.addListener([&] { runtimeRan = true; });
    // The button is gone when this returns, so b must not be used again; the last check looks it
    // up by path.
    b->click();
    EXPECT_EQ(menu().got, (std::vector<std::string>{"Kill"}));
    EXPECT_FALSE(runtimeRan);
    EXPECT_EQ(e.find("Canvas/B"), nullptr);
}

TEST_F(EventTest, TargetDestroyedSinceLoadingIsSkipped) {
    ASSERT_TRUE(load(R"({"name": "Gone", "components": [{"type": "Menu"}]},
        {"name": "B", "components": [{"type": "Button", "onClick": [
            {"target": "Canvas/Gone", "message": "Create"}, {"target": "Canvas/Menu", "message": "Create"}]}]})"));
    // The listener was tied to this object at load time. Once the object is destroyed the call is
    // skipped without an error, unlike a message that a living target does not know, and the next
    // listener still runs.
    e.destroyImmediate(e.find("Canvas/Gone"));
    widget<Button>("B")->click();
    EXPECT_EQ(menu().got, (std::vector<std::string>{"Create"}));
    EXPECT_TRUE(e.log().errors().empty());
}

// The target "." is the root of the template, here the Row with its Menu. It is resolved for each
// copy, so clicking Join in the second copy must leave the first one's Menu untouched.
TEST_F(EventTest, TemplatesResolveTargetsInsideTheirOwnTree) {
    std::string err;
    // instantiate goes through the engine's resources, so the engine needs a loader of its own;
    // the fixture's loader is not handed over.
    e.setResources(std::make_unique<ContentLoader>("/nonexistent-brix-ui-data", registry()));
    auto* res = static_cast<ContentLoader*>(e.resources());
    ASSERT_TRUE(res->addTemplateText("UI/Row",
                                     R"({"name": "Row", "components": [{"type": "Menu"}], "children": [
        {"name": "Join", "components": [{"type": "Button", "onClick": [{"target": ".", "message": "Create"}]}]}]})",
                                     err));
    GameObject* a = e.instantiate("UI/Row");
    GameObject* b = e.instantiate("UI/Row");
    ASSERT_TRUE(a && b);
    b->transform().find("Join")->gameObject().getComponent<Button>()->click();
    EXPECT_TRUE(a->getComponent<Menu>()->got.empty());
    EXPECT_EQ(b->getComponent<Menu>()->got, (std::vector<std::string>{"Create"}));
}

// Malformed listener data must fail the load, with an error that gives the listener's index and,
// where one key is at fault, that key.
TEST_F(EventTest, BadListenerDataNamesTheField) {
    struct Case {
        std::string onClick;
        std::vector<std::string> mustContain;
    };
    // The number 3000000000 is above the int32_t maximum of 2147483647 and is refused, not turned
    // into a float. Likewise 1e300 is beyond the float maximum of about 3.4e38. In the dangling
    // case the first listener is good, so the index must be 1.
    const Case cases[] = {
        {R"({"target": "Canvas/Menu", "message": "Create"})",
         {"field 'onClick'", "expected an array of listeners"}},
        {R"([{"target": "Canvas/Menu"}])", {"field 'onClick[0]'", "needs a \"message\""}},
        {R"([{"message": "Create"}])", {"field 'onClick[0]'", "needs a \"target\""}},
        {R"([{"target": "", "message": "Create"}])", {"field 'onClick[0].target'", "must not be empty"}},
        {R"([{"target": "Canvas/Menu", "message": ""}])",
         {"field 'onClick[0].message'", "must not be empty"}},
        {R"([{"target": "Canvas/Menu", "message": 5}])", {"field 'onClick[0].message'", "expected a string"}},
        {R"([{"target": "Canvas/Menu", "message": "Create"}, {"target": "Canvas/Nope", "message": "Create"}])",
         {"object 'Canvas/B' component 'Button' field 'onClick[1].target'", "dangling reference",
          "Canvas/Nope"}},
        {R"([{"target": "Canvas/Menu", "message": "Create", "arg": 1}])",
         {"field 'onClick[0].arg'", "unknown listener key"}},
        {R"([{"target": "Canvas/Menu", "message": "SetMode", "argument": [1]}])",
         {"field 'onClick[0].argument'", "found an array"}},
        {R"([{"target": "Canvas/Menu", "message": "SetMode", "argument": 3000000000}])",
         {"field 'onClick[0].argument'", "out of range"}},
        {R"([{"target": "Canvas/Menu", "message": "SetMode", "argument": 1e300}])",
         {"field 'onClick[0].argument'", "does not fit a float"}},
        {R"(["Canvas/Menu"])", {"field 'onClick[0]'", "expected a listener"}},
    };
    for (const Case& c : cases) {
        std::string err;
        EXPECT_FALSE(
            load(R"({"name": "B", "components": [{"type": "Button", "onClick": )" + c.onClick + "}]}", &err))
            << c.onClick;
        // The parts are looked for one by one, so the wording between them may change.
        for (const std::string& part : c.mustContain)
            EXPECT_NE(err.find(part), std::string::npos) << c.onClick << "\n" << err;
    }
}

TEST_F(EventTest, WidgetFieldsFromDataAreBroughtIntoRange) {
    ASSERT_TRUE(load(R"({"name": "Caption", "components": [{"type": "Text", "text": "old", "fontSize": 20}]},
        {"name": "S", "components": [{"type": "Slider", "minValue": 1, "maxValue": 5, "value": 9, "wholeNumbers": true,
                                      "interactable": false}]},
        {"name": "D", "components": [{"type": "Dropdown", "options": ["Low", "High"], "value": 4,
                                      "captionText": "Canvas/Caption"}]},
        {"name": "I", "components": [{"type": "InputField", "text": "abcdef", "characterLimit": 3}]},
        {"name": "Unset", "components": [{"type": "Button", "onClick": null}]})"));
    // The value 9 lies above maxValue and is brought down to 5.
    Slider* s = widget<Slider>("S");
    EXPECT_FLOAT_EQ(s->value(), 5);
    EXPECT_FALSE(s->interactable);
    // Two options allow the indices 0 and 1, so 4 becomes 1, the last option.
    EXPECT_EQ(widget<Dropdown>("D")->value(), 1);
    EXPECT_EQ(widget<Text>("Caption")->text, "High") << "the caption shows the chosen option once awake";
    EXPECT_EQ(widget<Text>("Caption")->fontSize, 20);
    // The limit of 3 also cuts text that comes from data: "abcdef" becomes "abc".
    EXPECT_EQ(widget<InputField>("I")->text(), "abc");
    // A null in the data counts as no listeners and is not an error.
    EXPECT_TRUE(widget<Button>("Unset")->onClick.persistentCalls().empty());
    EXPECT_TRUE(menu().values.empty()) << "loading notifies nobody";
}

} // namespace
} // namespace brix
