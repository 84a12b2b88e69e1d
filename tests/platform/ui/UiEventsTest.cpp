/*
 * Sends presses, drags, typed text and keys to a UI loaded from JSON and checks which game methods
 * the controls call, with what values and in what order. Scene builds the layout, Call writes the
 * bindings into it, and the loaded controls call Receiver by method name. Receiver appends to one
 * list that UiWorld::Take empties, so a check sees what happened since the previous Take.
 * Component types have to be registered before a scene that names them is loaded. Two tests build
 * their own world instead: one for moving the focus with keys, one for the event log.
 */
#include <gtest/gtest.h>

#include <map>
#include <tuple>

#include "platform/core/Reflect.h"
#include "platform/ui/Button.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Toggle.h"
#include "platform/core/Transform.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiEventWatch.h"
#include "platform/ui/UiPainter.h"
#include "platform/ui/UiPress.h"
#include "platform/ui/UiService.h"
#include "platform/ui/UiText.h"
#include "platform/ui/UiTypes.h"
#include "support/TestWorld.h"

using namespace kestrel;
using namespace kestrel::test;

namespace {

/// Game code the UI calls by name; it records each call.
class Receiver final : public Component {
public:
    // One list for all methods, so a check covers the order of calls as well as their arguments.
    std::vector<std::string> calls;
    void Back() { calls.push_back("Back"); }
    void Front() { calls.push_back("Front"); }
    void Overlay() { calls.push_back("Overlay"); }
    void Hidden() { calls.push_back("Hidden"); }
    void Sound(bool on) { calls.push_back(on ? "Sound:on" : "Sound:off"); }
    // The cast drops any fraction, so the text shows whole numbers whatever the slider sends.
    void Volume(float v) { calls.push_back("Volume:" + std::to_string(static_cast<int>(v))); }
    void Map(int32_t i) { calls.push_back("Map:" + std::to_string(i)); }
    void Code(std::string s) { calls.push_back("Code:" + s); }
    void Done(std::string s) { calls.push_back("Done:" + s); }
    static void Reflect(TypeInfo<Receiver>& t) {
        // These four share the type void(), so one loop over pairs can register them; the methods
        // below take different parameters and need a call of their own.
        for (auto [name, fn] : {std::pair{"Back", &Receiver::Back}, std::pair{"Front", &Receiver::Front},
                                std::pair{"Overlay", &Receiver::Overlay}, std::pair{"Hidden", &Receiver::Hidden}})
            t.invokable(name, fn);
        t.invokable("Sound", &Receiver::Sound);
        t.invokable("Volume", &Receiver::Volume);
        t.invokable("Map", &Receiver::Map);
        t.invokable("Code", &Receiver::Code);
        t.invokable("Done", &Receiver::Done);
    }
};

// A binding list with a single entry. The target "#receiver" refers to the object that Scene gives
// the id "receiver", so the two strings must stay in step.
nlohmann::json Call(const char* method) {
    return nlohmann::json::array({{{"target", "#receiver"}, {"component", "Receiver"}, {"method", method}}});
}

/// An element at canvas position `min` of `size`, anchored bottom left, with extra components.
nlohmann::json Element(const char* name, Vec2 min, Vec2 size, nlohmann::json components,
                       nlohmann::json children = nlohmann::json::array()) {
    // With both anchors and the pivot at 0, anchoredPosition is the element's lower left corner
    // and sizeDelta its full size. An element at {300, 250} of {200, 100} therefore covers x
    // 300..500 and y 250..350, and the tests take their click points from such sums.
    nlohmann::json rt = {{"type", "RectTransform"}, {"anchorMin", {0, 0}}, {"anchorMax", {0, 0}}, {"pivot", {0, 0}},
                         {"anchoredPosition", {min.x, min.y}}, {"sizeDelta", {size.x, size.y}}};
    // The RectTransform goes in front of the caller's components; the array was passed by value,
    // so the caller's own stays as it was.
    components.insert(components.begin(), rt);
    return {{"name", name}, {"components", components}, {"children", children}};
}

// An 800 x 600 canvas: two overlapping buttons, a label on the back one, a button under a panel,
// controls along the left, and a second canvas drawn on top whose button covers another.
nlohmann::json Scene() {
    using J = nlohmann::json;
    // As large as BackButton and a raycast target itself, so a press on that button meets the
    // label first and has to find its way to the parent.
    J label = Element("Label", {0, 0}, {200, 100}, J::array({{{"type", "UiText"}, {"text", "Back"}, {"raycastTarget", true}}}));
    // Order matters here, since later siblings lie on top. FrontButton follows BackButton and wins
    // their overlap at x 450..500; Panel follows HiddenButton and covers it whole, x 550..800 and
    // y 450..600 over x 600..700 and y 500..550.
    J main = J::array({
        Element("BackButton", {300, 250}, {200, 100}, J::array({{{"type", "Button"}, {"onClick", Call("Back")}}}), J::array({label})),
        Element("FrontButton", {450, 250}, {200, 100}, J::array({{{"type", "Button"}, {"onClick", Call("Front")}}})),
        Element("HiddenButton", {600, 500}, {100, 50}, J::array({{{"type", "Button"}, {"onClick", Call("Hidden")}}})),
        Element("Panel", {550, 450}, {250, 150}, J::array({{{"type", "UiImage"}}})),
        Element("UnderButton", {0, 500}, {100, 100}, J::array({{{"type", "Button"}, {"onClick", Call("Back")}}})),
        Element("Sound", {0, 400}, {50, 50}, J::array({{{"type", "Toggle"}, {"onValueChanged", Call("Sound")}}})),
        Element("Volume", {0, 300}, {200, 20},
                J::array({{{"type", "Slider"}, {"maxValue", 10}, {"wholeNumbers", true}, {"onValueChanged", Call("Volume")}}})),
        Element("Map", {0, 200}, {200, 30},
                J::array({{{"type", "Dropdown"}, {"options", {"Docks", "Embassy", "Hangar"}}, {"onValueChanged", Call("Map")}}})),
        Element("Code", {0, 50}, {200, 30},
                J::array({{{"type", "InputField"}, {"characterLimit", 4}, {"contentType", "Alphanumeric"},
                           {"onValueChanged", Call("Code")}, {"onEndEdit", Call("Done")}}})),
    });
    // Covers x 0..50 and y 550..600, the upper left quarter of UnderButton on the other canvas,
    // which leaves the rest of that button open to clicks.
    J overlay = J::array({Element("OverlayButton", {0, 550}, {50, 50}, J::array({{{"type", "Button"}, {"onClick", Call("Overlay")}}}))});
    // The overlay canvas is listed first, so its place on top has to come from sortOrder 1 and not
    // from the order of the objects.
    return {{"objects", J::array({
        {{"name", "Overlay"}, {"components", J::array({{{"type", "Canvas"}, {"referenceResolution", {800, 600}}, {"sortOrder", 1}}})}, {"children", overlay}},
        {{"name", "UI"}, {"components", J::array({{{"type", "Canvas"}, {"referenceResolution", {800, 600}}}})}, {"children", main}},
        {{"id", "receiver"}, {"name", "Receiver"}, {"components", J::array({{{"type", "Receiver"}}})}},
    })}};
}

/// The scene above, by a name that tests outside this namespace can reach.
nlohmann::json ControlsScene() { return Scene(); }

// A world with the scene loaded and the UI service attached. The two pointers refer to things the
// world owns and are good for as long as those exist.
struct UiWorld {
    TestWorld tw;
    Receiver* receiver = nullptr;
    UiEventSystem* ui = nullptr;
    UiWorld() {
        RegisterUiTypes(tw.types());
        tw.Register<Receiver>();
        auto r = tw.LoadScene(Scene());
        EXPECT_TRUE(r.ok()) << r.FirstError();
        receiver = tw->FindObjectOfType<Receiver>();
        // This is the service's own event system, so direct calls from a test and input routed by
        // the service during Step act on the same focus and hover state.
        ui = &AttachUi(tw.world()).events();
        // Equal to the canvases' reference resolution, so one pixel is one canvas unit and the
        // positions in Scene can be used as click points unchanged.
        ui->SetScreenSize({800, 600});
    }
    void Click(Vec2 p) { Click(p, p); }
    // Separate points for press and release let a test slide off a control before letting go.
    void Click(Vec2 down, Vec2 up) {
        ui->PointerDown(down);
        ui->PointerUp(up);
    }
    // Hands over the recorded calls and leaves the list empty, so a later check does not see them
    // again.
    std::vector<std::string> Take() { return std::exchange(receiver->calls, {}); }
};

using Calls = std::vector<std::string>;

} // namespace

TEST(UiEvents, PressesGoToTheTopElementUnderThePointer) {
    UiWorld w;
    struct Case {
        Vec2 at;
        Calls calls;
        const char* what;
    };
    // The points come from the rectangles in Scene: x 475 lies in both BackButton (300..500) and
    // FrontButton (450..650), {20, 570} in both OverlayButton and UnderButton, and {80, 520} in
    // UnderButton alone.
    for (const Case& c : {Case{{350, 300}, {"Back"}, "back button alone"},
                          Case{{475, 300}, {"Front"}, "overlap: the later sibling is on top"},
                          Case{{320, 260}, {"Back"}, "the label passes the click to its button"},
                          Case{{650, 520}, {}, "a panel over a button swallows the click"},
                          Case{{20, 570}, {"Overlay"}, "the higher canvas is on top"},
                          Case{{80, 520}, {"Back"}, "uncovered part of the lower canvas"},
                          Case{{700, 100}, {}, "empty canvas"}}) {
        w.Click(c.at);
        EXPECT_EQ(w.Take(), c.calls) << c.what;
    }
    // Sliding off before release cancels; a disabled button ignores the press.
    w.Click({350, 300}, {350, 100});
    // The release at y 100 is well below the button, whose lower edge is at y 250.
    EXPECT_TRUE(w.Take().empty());
    w.tw->Find("UI/BackButton")->GetComponent<Button>()->interactable = false;
    w.Click({350, 300});
    EXPECT_TRUE(w.Take().empty());
}

TEST(UiEvents, ControlsReportTheirValuesToBoundMethods) {
    UiWorld w;
    w.Click({25, 425});
    w.Click({25, 425});
    EXPECT_EQ(w.Take(), (Calls{"Sound:on", "Sound:off"}));

    // Drag along the slider: values follow the pointer, whole numbers, clamped past the ends, and
    // only changes are reported.
    w.ui->PointerDown({100, 310});
    // The slider is 200 wide with a maximum of 10, so x 100 gives 5. Here 104 gives 5.2, which
    // rounds to 5 and is not reported again; 190 gives 9.5, reported as 10; 400 is past the end,
    // stays at 10 and is silent too.
    w.ui->PointerMove({104, 310});
    w.ui->PointerMove({190, 310});
    w.ui->PointerMove({400, 310});
    w.ui->PointerUp({400, 310});
    EXPECT_EQ(w.Take(), (Calls{"Volume:5", "Volume:10"}));

    // The dropdown opens on a click and the next click picks the row under it (rows hang below).
    auto* map = w.tw->Find("UI/Map")->GetComponent<Dropdown>();
    w.Click({100, 215});
    EXPECT_TRUE(map->expanded());
    w.Click({100, 130}); // third row: 200 - 3 * 30 .. 200 - 2 * 30
    EXPECT_FALSE(map->expanded());
    EXPECT_EQ(map->value, 2);
    w.Click({100, 215});
    w.Click({700, 100}); // a miss only closes it, and is not passed on
    EXPECT_FALSE(map->expanded());
    // One entry for two openings: the miss closed the list without reporting a value.
    EXPECT_EQ(w.Take(), (Calls{"Map:2"}));
}

TEST(UiEvents, InputFieldFiltersLimitsAndEndsEditing) {
    UiWorld w;
    auto* field = w.tw->Find("UI/Code")->GetComponent<InputField>();
    w.ui->Text("ab"); // not focused yet
    EXPECT_TRUE(field->text.empty());
    w.Click({50, 60});
    ASSERT_TRUE(field->focused());
    EXPECT_EQ(w.ui->selected(), field);
    // The dash is filtered out, leaving "a1". From the next text Z and 9 fill the field to its
    // limit of four, é is no ASCII letter, and x and 7 find no room.
    w.ui->Text("a-1");
    w.ui->Text("Zé9x7");
    EXPECT_EQ(field->text, "a1Z9") << "letters and digits only, four at most";
    w.ui->Key(KeyCode::Backspace);
    w.ui->Text("Q");
    w.ui->Key(KeyCode::Return);
    EXPECT_FALSE(field->focused());
    // A call to Text reports once however many characters it adds, a Backspace reports the
    // shortened text, and Return sends the final text to onEndEdit.
    EXPECT_EQ(w.Take(), (Calls{"Code:a1", "Code:a1Z9", "Code:a1Z", "Code:a1ZQ", "Done:a1ZQ"}));

    // Clicking elsewhere also ends the edit; typing then goes nowhere.
    w.Click({50, 60});
    w.Click({700, 100});
    w.ui->Text("zz");
    // Done comes again although the text is unchanged, and there is no Code entry, because "zz"
    // reached no field.
    EXPECT_EQ(w.Take(), (Calls{"Done:a1ZQ"}));

    // Multi-byte characters count once against the limit and are erased whole.
    field->contentType = ContentType::Standard;
    field->SetText("");
    w.Take();
    w.Click({50, 60});
    // Six characters against a limit of four: the four kept take seven bytes in UTF-8, so counting
    // bytes would cut the text sooner. The two Backspaces then remove w, one byte, and ł, two
    // bytes.
    w.ui->Text("żółwie");
    EXPECT_EQ(field->text, "żółw");
    w.ui->Key(KeyCode::Backspace);
    w.ui->Key(KeyCode::Backspace);
    EXPECT_EQ(field->text, "żó");
    EXPECT_EQ(field->length(), 2u);
}

TEST(UiEvents, BindingsToMissingMethodsWarnAndGoneTargetsAreSkipped) {
    UiWorld w;
    auto* button = w.tw->Find("UI/FrontButton")->GetComponent<Button>();
    // Added behind the scene's own Front binding, so the click below also shows that a binding
    // that fails does not stop the others.
    button->onClick.push_back({Ref<GameObject>(&w.receiver->gameObject()), "Receiver", "Explode"});
    LogCapture log;
    w.Click({600, 300});
    EXPECT_EQ(w.Take(), (Calls{"Front"}));
    EXPECT_EQ(log.Count("no Receiver.Explode"), 1);
    // w.receiver belongs to the object destroyed here, so the rest of the test reads the log and
    // must not call Take.
    w.tw->Destroy(&w.receiver->gameObject());
    w.tw.Step();
    w.Click({600, 300});
    // The log still holds the warning from the first click, which is the one counted; the second
    // click added none, though both bindings have lost their target.
    EXPECT_EQ(log.Count("UI onClick"), 1) << "a destroyed target is skipped quietly";
}

TEST(UiEvents, TheServiceRoutesTheMouseFromInputState) {
    UiWorld w;
    w.tw.input().SetMousePosition({350, 300});
    // Press and release are set in separate steps, so the service sees the button down in one
    // frame and up in the next, which makes a click.
    w.tw.input().SetKey(KeyCode::Mouse0, true);
    w.tw.Step();
    w.tw.input().SetKey(KeyCode::Mouse0, false);
    w.tw.Step();
    EXPECT_EQ(w.Take(), (Calls{"Back"}));
}

TEST(UiEvents, TheControlUnderTheMouseIsHoveredAndDrawnLighterAndThePadsDpadMovesTheFocus) {
    UiWorld w;
    auto* back = w.tw->Find("UI/BackButton")->GetComponent<Button>();
    auto* front = w.tw->Find("UI/FrontButton")->GetComponent<Button>();
    // The cast in the first pair fixes the element type as Selectable*, so the other entries can
    // give a Button* or nullptr. The first point lies on the label, yet the button is what counts
    // as hovered.
    for (auto [at, hovered] : {std::pair{Vec2{320, 260}, static_cast<Selectable*>(back)}, {Vec2{475, 300}, front},
                               {Vec2{650, 520}, nullptr}, {Vec2{700, 100}, nullptr}}) {
        w.tw.input().SetMousePosition(at);
        w.tw.Step();
        EXPECT_EQ(w.ui->hovered(), hovered) << at.x << "," << at.y;
    }
    // The map list draws its own box: hovered, it is lighter.
    auto* map = w.tw->Find("UI/Map")->GetComponent<Dropdown>();
    // Adds up the red of the rectangles whose lower edge is at y 200. In this scene that is the
    // Map control's edge alone, so a larger sum means its box was drawn lighter.
    auto shadeOf = [&](const Selectable* hovered) {
        float sum = 0;
        for (const auto& c : PaintUi(w.tw.world(), nullptr, nullptr, hovered))
            if (c.kind == UiDrawCommand::Kind::Rect && c.rect.min.y == 200) sum += c.color.r;
        return sum;
    };
    EXPECT_GT(shadeOf(map), shadeOf(nullptr));

    w.tw.input().SetKey(KeyCode::JoystickButton14, true);
    w.tw.Step();
    EXPECT_NE(w.ui->selected(), nullptr) << "the d-pad focuses a control as the arrows do";
}

TEST(UiEvents, ALongListShowsSomeRowsScrollsAndPicksFromWhatItShows) {
    UiWorld w;
    auto* map = w.tw->Find("UI/Map")->GetComponent<Dropdown>();
    map->options = {"A", "B", "C", "D", "E"};
    map->maxVisibleOptions = 2;
    map->Show();
    EXPECT_EQ(map->VisibleCount(), 2);
    EXPECT_EQ(map->verticalPosition(), 1.0f);
    // Five rows with two shown leave 3 as the last possible first row, so scrolling by 5 stops
    // there. The vertical position runs from 1 at the top to 0 at the end.
    w.ui->Scroll(5);
    EXPECT_EQ(map->firstVisible(), 3) << "no further than the last rows";
    EXPECT_EQ(map->verticalPosition(), 0.0f);
    // The top row shown is D, just below the control (which spans y 200..230).
    EXPECT_EQ(map->PressWhileExpanded({100, 185}), 3);
    // The method receives the index in the whole list, 3 for D, and not the row's place on screen,
    // which is 0.
    EXPECT_EQ(w.Take(), (Calls{"Map:3"}));
    map->Show();
    map->SetVerticalPosition(1.0f);
    EXPECT_EQ(map->firstVisible(), 0);
    w.ui->Select(map);
    // The value is 3 from the pick above, so the first press reaches 4, the last option, and the
    // other two leave it there. The view follows from row 0 to row 3, which shows rows 3 and 4.
    for (int i = 0; i < 3; ++i) w.ui->Key(KeyCode::DownArrow);
    EXPECT_EQ(map->value, 4);
    EXPECT_EQ(map->firstVisible(), 3) << "the arrows keep the chosen row in view";
}

namespace {
nlohmann::json LaterScene() { return Scene(); }
} // namespace

// The window's size is set once the window opens; the menu, the game scene and the map come later.
TEST(UiEvents, CanvasesOfScenesLoadedLaterGetTheWindowsSize) {
    UiWorld w;
    w.ui->SetScreenSize({1280, 720});
    // Additive keeps the first scene, so the loop below checks the canvases of both. The size was
    // set before this load and is not set again.
    auto r = w.tw.LoadScene(LaterScene(), "Later", LoadSceneMode::Additive);
    ASSERT_TRUE(r.ok()) << r.FirstError();
    for (Canvas* c : w.tw->FindObjectsOfType<Canvas>(true)) EXPECT_EQ(c->screenSize, (Vec2{1280, 720}));
}

TEST(UiEvents, KeysMoveTheFocusAndWorkTheFocusedControl) {
    // Two rows of buttons over a slider and a toggle:   [A] [B]
    //                                                   [C] [D]
    //                                                  [slider] [toggle]
    TestWorld tw;
    RegisterUiTypes(tw.types());
    tw.Register<Receiver>();
    auto* canvas = tw->CreateGameObject("Canvas")->AddComponent<Canvas>();
    // Equal sizes keep the canvas at scale 1, so the positions below are plain pixels.
    canvas->referenceResolution = canvas->screenSize = {800, 600};
    auto add = [&](const char* name, Vec2 centre, Vec2 size) {
        GameObject* go = tw->CreateGameObject(name);
        go->transform().SetParent(&canvas->transform());
        auto* rt = go->AddComponent<RectTransform>();
        rt->anchorMin = rt->anchorMax = {0, 0};
        rt->anchoredPosition = centre;
        rt->sizeDelta = size;
        return go;
    };
    std::map<std::string, Selectable*> at;
    for (auto [name, x, y] : {std::tuple{"A", 200.0f, 400.0f}, {"B", 400.0f, 420.0f}, {"C", 200.0f, 300.0f},
                              {"D", 420.0f, 300.0f}})
        at[name] = add(name, {x, y}, {100, 50})->AddComponent<Button>();
    auto* slider = add("Slider", {200, 150}, {200, 20})->AddComponent<Slider>();
    auto* toggle = add("Toggle", {420, 150}, {40, 40})->AddComponent<Toggle>();
    UiEventSystem ui(tw.world());

    ui.Key(KeyCode::DownArrow);
    EXPECT_EQ(ui.selected(), at["A"]) << "the first key with nothing focused focuses the first control";
    struct Step {
        KeyCode key;
        Selectable* expect;
    };
    // From A, right reaches B although it sits 20 higher, and down from B reaches D, 20 to the
    // right. A second left on C finds nothing further and the focus stays. Up and down between C
    // and the slider lead back to where they started.
    for (Step s : {Step{KeyCode::RightArrow, at["B"]}, {KeyCode::DownArrow, at["D"]}, {KeyCode::LeftArrow, at["C"]},
                   {KeyCode::LeftArrow, at["C"]}, {KeyCode::DownArrow, slider}, {KeyCode::UpArrow, at["C"]},
                   {KeyCode::DownArrow, slider}}) {
        ui.Key(s.key);
        EXPECT_EQ(ui.selected(), s.expect) << KeyName(s.key);
    }
    // On a slider left and right change the value instead of moving on.
    ui.Key(KeyCode::RightArrow);
    ui.Key(KeyCode::RightArrow);
    EXPECT_EQ(ui.selected(), slider);
    // Two presses from 0 make 0.2, so one press moves this slider by 0.1.
    EXPECT_NEAR(slider->value, 0.2f, 1e-6f);
    ui.Key(KeyCode::UpArrow);
    ui.Key(KeyCode::DownArrow);
    EXPECT_EQ(ui.selected(), slider) << "down from C comes back to the slider, not the toggle";
    ui.Select(toggle);
    ui.Key(KeyCode::Return);
    EXPECT_TRUE(toggle->isOn);

    // The focused control is outlined for whoever is not using a mouse.
    auto framed = [&](const Selectable* focus) {
        int n = 0;
        for (const auto& c : PaintUi(tw.world(), focus)) n += c.kind == UiDrawCommand::Kind::Rect;
        return n;
    };
    // The outline is four more rectangles, one for each side of the control.
    EXPECT_EQ(framed(toggle), framed(nullptr) + 4);
}

TEST(UiEvents, AScriptPressesAndTypesByNameAsAClickAndTypingWould) {
    UiWorld w;
    // An empty string means the press went through; otherwise the result is the reason it did not,
    // as the cases below compare.
    EXPECT_EQ(PressUiObject(w.tw.world(), "BackButton"), "");
    EXPECT_EQ(PressUiObject(w.tw.world(), "Sound"), "");
    EXPECT_EQ(TypeIntoUiField(w.tw.world(), "Code", "ab-12cd"), "");
    EXPECT_EQ(w.Take(), (Calls{"Back", "Sound:on", "Code:ab12", "Done:ab12"})) << "the field's filter and limit hold";

    w.tw->Find("UI/FrontButton")->GetComponent<Button>()->interactable = false;
    w.tw->Find("UI/Sound")->SetActive(false);
    struct Case {
        std::string why;
        std::string expected;
    };
    // The presses and the typing run while this list is being built, before the first comparison,
    // so the controls must already be disabled and hidden above. "Code" exists but is a text
    // field, so a press reports it as no button or toggle.
    for (const Case& c : {Case{PressUiObject(w.tw.world(), "Nothing"), "there is no button or toggle \"Nothing\""},
                          Case{PressUiObject(w.tw.world(), "FrontButton"), "the button \"FrontButton\" is not interactable"},
                          Case{PressUiObject(w.tw.world(), "Sound"), "the button or toggle \"Sound\" is hidden"},
                          Case{PressUiObject(w.tw.world(), "Code"), "there is no button or toggle \"Code\""},
                          Case{TypeIntoUiField(w.tw.world(), "BackButton", "x"), "there is no text field \"BackButton\""}})
        EXPECT_EQ(c.why, c.expected);
    EXPECT_TRUE(w.Take().empty()) << "nothing that failed did anything";
}

TEST(UiEvents, TheEventLogNamesWhatWasShownHiddenRetextedAndPressed) {
    TestWorld tw;
    RegisterUiTypes(tw.types());
    tw.Register<Receiver>();
    std::vector<std::string> log;
    // Writes an event as its kind followed by its text details, joined with colons; details of
    // other types are left out of the line.
    tw->events().Attach([&](const LoggedEvent& e) {
        std::string line(e.kind);
        for (const auto& [key, value] : e.details)
            if (const auto* text = std::get_if<std::string>(&value)) line += ":" + *text;
        log.push_back(line);
    });
    tw->AddService<UiEventWatch>();
    ASSERT_TRUE(tw.LoadScene(ControlsScene()).ok());
    // The first step after loading gives the watch its starting state, so the objects already in
    // the scene are not reported as shown.
    tw.Step();
    EXPECT_EQ(log, std::vector<std::string>{}) << "the loaded scene is the starting point";

    GameObject* panel = tw->Find("UI/Panel");
    panel->SetActive(false);
    tw->Find("UI/BackButton/Label")->GetComponent<UiText>()->text = "Go";
    tw.Step();
    // The panel is switched on again, but its canvas goes off before the next step, so it is never
    // visible at a step and no line reports it as shown.
    panel->SetActive(true);
    tw->Find("UI")->SetActive(false);  // the canvas goes with everything on it: one line
    tw.Step();
    tw->Find("Overlay/OverlayButton")->GetComponent<Button>()->Click();
    tw.Step();
    // The text change comes before the hidden panel although the test made them the other way
    // round: within a step the order is the watch's and not that of the changes.
    EXPECT_EQ(log, (std::vector<std::string>{"ui_text:Label:Go", "ui_hidden:Panel", "ui_hidden:UI", "ui_press:OverlayButton"}));
}
