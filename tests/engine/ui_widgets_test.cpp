/*
 * Exercises the image, text, button, toggle and input field widgets through a simulated screen.
 * Tests build objects under the fixture's canvas, feed pointer, key and text events to Input, and
 * call Step to have them processed. They then read widget state, recorded event calls, or the draw
 * items an object produces. Draw items carry final values, with parent scale, group alpha and grey
 * already applied, so they show what a player would see. Input field tests share a fixture with a
 * ready-made field and lists of its events.
 */
#include <memory>

#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "ui_fixture.h"

namespace uitest {

namespace {

// Collects a fresh draw list on every call, so a property change shows without a Step. The result
// is empty when the object draws nothing; callers that index [0] rely on it being visible.
std::vector<DrawItem> ItemsOf(World& w, GameObject* g) {
    std::vector<DrawItem> out;
    for (auto& item : CollectDrawList(w).items)
        if (item.source == g) out.push_back(item);
    return out;
}

// Sets just a name and a size, which is enough for the aspect, native size and corner checks.
SpritePtr MakeSprite(Vec2 size) {
    auto s = std::make_shared<Sprite>();
    s->name = "Test/Sprite";
    s->size = size;
    return s;
}

}  // namespace

using WidgetsTest = UiTest;

// ---------------------------------------------------------------------------------------------------
// Image

TEST_F(WidgetsTest, ImageFillAndSolidRoundedRectangle) {
    GameObject* parent = Box("Scaled", nullptr, {540, 960}, {400, 400}, false);
    // The scale sits on the parent to prove that inherited scale reaches the draw item: the bar's
    // 100 units become 200 and its radius of 5 becomes 10.
    parent->transform().SetLocalScale(2);
    GameObject* bar = Box("Bar", parent, {200, 200}, {100, 20});
    auto* img = bar->GetComponent<Image>();
    img->SetFillMethod(FillMethod::Horizontal);
    img->SetFillOrigin(1);
    // Out-of-range amounts are clamped to 0..1 when set, so the getter already returns the limited
    // value.
    img->SetFillAmount(1.7f);
    EXPECT_EQ(img->fillAmount(), 1.f);
    img->SetFillAmount(-0.2f);
    EXPECT_EQ(img->fillAmount(), 0.f);
    img->SetFillAmount(0.25f);
    img->SetCornerRadius(5);

    auto items = ItemsOf(world, bar);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].fill, FillMethod::Horizontal);
    EXPECT_FLOAT_EQ(items[0].fillAmount, 0.25f);
    EXPECT_EQ(items[0].fillOrigin, 1);
    EXPECT_FLOAT_EQ(items[0].cornerRadius, 10.f);  // local units, drawn at twice the size
    EXPECT_FLOAT_EQ(items[0].corners[2].x - items[0].corners[0].x, 200.f);

    // Without a fill method the amount does not cut the picture.
    img->SetFillMethod(FillMethod::None);
    EXPECT_FLOAT_EQ(ItemsOf(world, bar)[0].fillAmount, 1.f);
    // A picture has no rounded corners of its own.
    img->SetSprite(MakeSprite({10, 10}));
    EXPECT_FLOAT_EQ(ItemsOf(world, bar)[0].cornerRadius, 0.f);
}

TEST_F(WidgetsTest, ImagePreserveAspectAndNativeSize) {
    GameObject* g = Box("Avatar", nullptr, {500, 500}, {200, 100});
    auto* img = g->GetComponent<Image>();
    img->SetSprite(MakeSprite({50, 50}));
    img->SetPreserveAspect(true);
    auto item = ItemsOf(world, g)[0];
    // A square picture in a 200 x 100 box: 100 x 100, centred (pivot 0.5).
    EXPECT_FLOAT_EQ(item.corners[0].x, 450.f);
    EXPECT_FLOAT_EQ(item.corners[2].x, 550.f);
    EXPECT_FLOAT_EQ(item.corners[0].y, 450.f);
    EXPECT_FLOAT_EQ(item.corners[2].y, 550.f);

    // Native size with stretched anchors: the rectangle ends up at the picture's size.
    GameObject* stretched = world.CreateUI("Stretched", g);
    stretched->transform().Stretch();
    auto* s = stretched->AddComponent<Image>();
    s->SetSprite(MakeSprite({64, 32}));
    s->SetNativeSize();
    // Compares the resolved size, since a stretched rectangle also depends on its 200 x 100
    // parent.
    EXPECT_EQ(stretched->transform().size(), Vec2(64, 32));
}

// The effect covers its own object, child images and child text, but not a sibling. It can be
// lifted in two ways, by a factor of 0 or by disabling the component.
TEST_F(WidgetsTest, GreyEffectGreysEverythingBelowItWhileOn) {
    GameObject* locked = Box("Locked", nullptr, {300, 300}, {100, 100});
    auto* grey = locked->AddComponent<GreyEffect>();
    GameObject* icon = Box("Icon", locked, {50, 50}, {40, 40});
    GameObject* label = world.CreateUI("Label", locked);
    label->AddComponent<Text>()->SetText("100");
    GameObject* other = Box("Other", nullptr, {600, 300}, {100, 100});

    EXPECT_TRUE(ItemsOf(world, locked)[0].grey);
    EXPECT_TRUE(ItemsOf(world, icon)[0].grey);
    EXPECT_TRUE(ItemsOf(world, label)[0].grey);
    EXPECT_FALSE(ItemsOf(world, other)[0].grey);

    grey->effectFactor = 0;  // an owned item
    EXPECT_FALSE(ItemsOf(world, icon)[0].grey);
    // Put back to 1 first, so that the next result can only come from disabling the component.
    grey->effectFactor = 1;
    grey->SetEnabled(false);
    EXPECT_FALSE(ItemsOf(world, icon)[0].grey);
}

// ---------------------------------------------------------------------------------------------------
// Text

TEST_F(WidgetsTest, TextDrawsFinalRunColoursAndScaledFontSize) {
    GameObject* panel = Box("Panel", nullptr, {540, 960}, {600, 200}, false);
    auto* group = panel->AddComponent<VisualGroup>();
    group->alpha = 0.5f;
    panel->transform().SetLocalScale(1.5f);
    GameObject* g = world.CreateUI("Label", panel);
    g->transform().Stretch();
    auto* text = g->AddComponent<Text>();
    text->SetColor(Color(1, 1, 1, 0.8f));
    text->SetFontSize(40);
    // Parses into "Win ", "50" and " coins"; the last two digits of the tag's colour are its
    // alpha.
    text->SetText("Win <color=#FF000080>50</color> coins");

    auto items = ItemsOf(world, g);
    ASSERT_EQ(items.size(), 1u);
    ASSERT_EQ(items[0].kind, DrawItem::Kind::Text);
    ASSERT_EQ(items[0].runs.size(), 3u);
    // Untagged text multiplies its own alpha by the group's: 0.8 * 0.5 = 0.4.
    EXPECT_FLOAT_EQ(items[0].runs[0].color.a, 0.8f * 0.5f);
    EXPECT_FLOAT_EQ(items[0].runs[1].color.r, 1.f);
    EXPECT_FLOAT_EQ(items[0].runs[1].color.g, 0.f);
    // The tag's alpha replaces the text's 0.8 instead of multiplying with it, while the group
    // still halves it: about 0.25.
    EXPECT_NEAR(items[0].runs[1].color.a, 128 / 255.f * 0.5f, 1e-5f);
    // 40 scaled by the panel's 1.5.
    EXPECT_FLOAT_EQ(items[0].fontSize, 60.f);

    text->SetMaxVisibleCharacters(5);  // "Win 5"
    items = ItemsOf(world, g);
    ASSERT_EQ(items[0].runs.size(), 2u);
    EXPECT_EQ(items[0].runs[1].text, "5");
    // Counts the whole text without tags (4 + 2 + 6), whatever the visible limit is.
    EXPECT_EQ(text->characterCount(), 12u);

    // Empty text adds no draw item at all, so there is no [0] to look at here.
    text->SetText("");
    EXPECT_TRUE(ItemsOf(world, g).empty());
}

TEST_F(WidgetsTest, TextPreferredSizeComesFromTheMeasurer) {
    // The default measurer: 0.55 em per character, 1.2 em per line.
    GameObject* g = Box("Label", nullptr, {300, 300}, {110, 50}, false);
    auto* text = g->AddComponent<Text>();
    text->SetFontSize(20);
    // The tags must not count towards the width, or the result would exceed 20 * 11 = 220.
    text->SetText("<b>abcdefghij</b>klmnopqrst");  // 20 characters, 11 px each
    EXPECT_FLOAT_EQ(text->preferredWidth(), 220.f);
    EXPECT_FLOAT_EQ(text->preferredHeight(), 48.f);  // wrapped at 110: two lines of 24
    text->SetWrap(false);
    EXPECT_FLOAT_EQ(text->preferredHeight(), 24.f);
    text->SetText("ab");
    EXPECT_FLOAT_EQ(text->preferredWidth(), 22.f);  // the cache follows the text

    // Returns a size no real measurement of "ab" would give, so a stale cached width cannot pass
    // for it.
    class Fixed : public TextMeasurer {
    public:
        Vec2 Measure(const std::vector<TextRun>&, float, float, bool, float, const std::string&) override { return {7, 9}; }
    };
    TextMeasurer::Install(std::make_shared<Fixed>());
    EXPECT_FLOAT_EQ(text->preferredWidth(), 7.f);  // and the measurer
    // The measurer is shared by all texts, so it has to be taken out again: the link test below
    // counts on 11 px per character. The checks above are EXPECTs, which do not return early, so
    // this line runs even when one fails.
    TextMeasurer::Install(nullptr);
}

TEST_F(WidgetsTest, TextFindsTheLinkUnderThePointer) {
    // 20 px font: 11 px per character, 24 px per line, left and top aligned from (100, 500).
    GameObject* g = Box("Terms", nullptr, {100 + 110, 500 - 50}, {220, 100}, false);
    auto* text = g->AddComponent<Text>();
    text->SetFontSize(20);
    text->SetAlignment(TextAlign::TopLeft);
    text->SetText("Read the <link=\"terms\">terms</link> and <link=\"privacy\">privacy policy</link>");
    // Line 1 "Read the terms and " (fits 20 characters: 220 px), line 2 "privacy policy".
    EXPECT_EQ(text->LinkAt({100 + 11 * 10.5f, 488}), "terms");  // the 11th character, "e" of terms
    EXPECT_EQ(text->LinkAt({100 + 11 * 2.5f, 488}), "");         // "a" of Read
    EXPECT_EQ(text->LinkAt({100 + 11 * 3.5f, 464}), "privacy");  // second line
    // "privacy policy" has 14 characters and ends 154 px in; the point is 181.5 px in, inside the
    // label but beyond the text.
    EXPECT_EQ(text->LinkAt({100 + 11 * 16.5f, 464}), "");        // past the end of line 2
    EXPECT_EQ(text->LinkAt({50, 488}), "");                      // outside the label
}

// ---------------------------------------------------------------------------------------------------
// Buttons

TEST_F(WidgetsTest, ButtonClicksOnlyWhileInteractable) {
    // The panel's lower left corner is at (240, 660), so the button at (300, 300) inside it is
    // centred on (540, 960), where the taps land.
    GameObject* panel = Box("Panel", nullptr, {540, 960}, {600, 600}, false);
    auto* group = panel->AddComponent<VisualGroup>();
    GameObject* g = Box("Play", panel, {300, 300}, {200, 100});
    auto* button = g->AddComponent<Button>();
    int clicks = 0;
    button->onClick.Subscribe([&] { ++clicks; });
    Step();

    Tap({540, 960});
    EXPECT_EQ(clicks, 1);
    button->SetInteractable(false);
    Tap({540, 960});
    EXPECT_EQ(clicks, 1);
    button->SetInteractable(true);
    // A second, independent gate: the button itself stays interactable, but a group above it
    // blocks the click.
    group->interactable = false;  // a popup that is not on top
    Tap({540, 960});
    EXPECT_EQ(clicks, 1);
    group->interactable = true;
    Tap({540, 960});
    EXPECT_EQ(clicks, 2);

    // Made non-interactable between press and release: no click.
    Input::PushPointerDown(0, {540, 960});
    Step();
    button->SetInteractable(false);
    Input::PushPointerUp(0, {540, 960});
    Step();
    EXPECT_EQ(clicks, 2);
}

TEST_F(WidgetsTest, ButtonShowsPressAndDisabledStates) {
    GameObject* g = Box("Play", nullptr, {540, 960}, {200, 100});
    auto* button = g->AddComponent<Button>();
    button->pressedScale = 0.9f;
    auto* image = g->GetComponent<Image>();
    image->SetColor(Color::Hex(0x2266AA));
    // A scale other than 1 shows that pressing multiplies the object's own scale (2 * 0.9 = 1.8)
    // and that release returns to 2, not to 1.
    g->transform().SetLocalScale(2);
    Step();

    Input::PushPointerDown(0, {540, 960});
    Step();
    EXPECT_TRUE(button->isPressed());
    // Press feedback goes through the tint, which is kept apart from the image's colour.
    EXPECT_EQ(image->tint(), button->pressedColor);
    EXPECT_FLOAT_EQ(g->transform().localScale().x, 1.8f);
    EXPECT_EQ(image->color(), Color::Hex(0x2266AA));  // the game's colour is left alone
    Input::PushPointerUp(0, {540, 960});
    Step();
    EXPECT_FALSE(button->isPressed());
    EXPECT_EQ(image->tint(), button->normalColor);
    EXPECT_FLOAT_EQ(g->transform().localScale().x, 2.f);

    // A group on the button's own object disables it too, not only one on a parent.
    auto* group = g->AddComponent<VisualGroup>();
    group->interactable = false;
    Step();
    EXPECT_EQ(image->tint(), button->disabledColor);
    auto item = ItemsOf(world, g)[0];
    // The image is opaque and the group adds no fade, so the drawn alpha is that of the disabled
    // tint.
    EXPECT_FLOAT_EQ(item.color.a, button->disabledColor.a);
}

// ---------------------------------------------------------------------------------------------------
// Toggles

TEST_F(WidgetsTest, ToggleFlipsAndShowsItsGraphic) {
    GameObject* g = Box("Sound", nullptr, {200, 200}, {100, 100});
    auto* toggle = g->AddComponent<Toggle>();
    GameObject* check = Box("Check", g, {50, 50}, {60, 60});
    // Assigned before the first Step, after which the graphic must already match the off state.
    toggle->graphic = check->GetComponent<Image>();
    std::vector<bool> seen;
    toggle->onValueChanged.Subscribe([&](bool on) { seen.push_back(on); });
    Step();
    EXPECT_FALSE(check->GetComponent<Image>()->enabled());

    Tap({200, 200});
    EXPECT_TRUE(toggle->isOn());
    EXPECT_TRUE(check->GetComponent<Image>()->enabled());
    Tap({200, 200});  // the check mark itself is hit: still the toggle's click
    EXPECT_FALSE(toggle->isOn());
    // Changes the state and the graphic but raises no event, so seen still holds just the two
    // taps.
    toggle->SetIsOnWithoutNotify(true);
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
    EXPECT_TRUE(check->GetComponent<Image>()->enabled());
}

TEST_F(WidgetsTest, ToggleGroupIsExclusive) {
    GameObject* holder = Box("Behaviours", nullptr, {540, 960}, {1000, 200}, false);
    auto* group = holder->AddComponent<ToggleGroup>();
    std::vector<Toggle*> toggles;
    std::vector<std::string> log;
    for (int i = 0; i < 3; ++i) {
        GameObject* g = Box("T" + std::to_string(i), holder, {100.f + 300 * i, 100}, {100, 100});
        auto* t = g->AddComponent<Toggle>();
        // The state is set before joining the group and before subscribing, so the log holds
        // nothing but the effects of the taps.
        t->SetIsOn(i == 0);
        t->SetGroup(group);
        t->onValueChanged.Subscribe([&log, i](bool on) { log.push_back(std::to_string(i) + (on ? "+" : "-")); });
        toggles.push_back(t);
    }
    Step();
    Tap(Center(toggles[2]->gameObject()));
    // The toggle that loses its place reports off before the new one reports on, so listeners
    // never see two on at once.
    EXPECT_EQ(log, (std::vector<std::string>{"0-", "2+"}));
    EXPECT_EQ(group->ActiveToggles(), std::vector<Toggle*>{toggles[2]});

    // With allowSwitchOff left at its default, tapping the active toggle keeps it on; once
    // allowed, the same tap leaves the group with none.
    Tap(Center(toggles[2]->gameObject()));  // may not switch the last one off
    EXPECT_TRUE(toggles[2]->isOn());
    group->allowSwitchOff = true;
    Tap(Center(toggles[2]->gameObject()));
    EXPECT_FALSE(group->AnyTogglesOn());
}

// ---------------------------------------------------------------------------------------------------
// Text fields

class InputFieldTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        GameObject* g = Box("Name", nullptr, {540, 1200}, {400, 80});
        field = g->AddComponent<InputField>();
        GameObject* label = world.CreateUI("Text", g);
        label->transform().Stretch();
        field->textComponent = label->AddComponent<Text>();
        GameObject* hint = world.CreateUI("Placeholder", g);
        hint->transform().Stretch();
        placeholder = hint->AddComponent<Text>();
        placeholder->SetText("Your name");
        field->placeholder = placeholder;
        field->SetCharacterLimit(6);
        field->onValueChanged.Subscribe([this](const std::string& s) { changes.push_back(s); });
        field->onEndEdit.Subscribe([this](const std::string& s) { ends.push_back(s); });
        // Spans y 300 to 500, well clear of the field at 1160 to 1240, so pressing it cannot touch
        // the field.
        Box("Elsewhere", nullptr, {540, 400}, {200, 200});
        Step();
    }
    void Type(const std::string& s) {
        Input::PushText(s);
        Step();
    }
    // Queues all the presses before a single Step, so they arrive in the same frame and none may
    // be lost. The parameter type is qualified because the method has the same name.
    void Key(engine::Key k, int times = 1) {
        for (int i = 0; i < times; ++i) Input::PushKeyDown(k);
        Step();
    }
    InputField* field = nullptr;
    Text* placeholder = nullptr;
    std::vector<std::string> changes, ends;
};

TEST_F(InputFieldTest, EditsUtf8TextWithinTheLimit) {
    EXPECT_TRUE(placeholder->enabled());
    Tap({540, 1200});
    ASSERT_TRUE(field->isFocused());
    EXPECT_EQ(EventSystem::selected(), field->gameObject());
    EXPECT_TRUE(Input::textInputActive());

    Type("Jos\xC3\xA9");  // José
    EXPECT_EQ(field->text(), "Jos\xC3\xA9");
    EXPECT_FALSE(placeholder->enabled());
    // José uses 4 of the 6 characters, the emoji is the fifth and the first "!" the sixth. The
    // line break is filtered out without using up room, and the second "!" is dropped. A limit in
    // bytes would have been passed already, as the kept text takes 10.
    Type("\xF0\x9F\x98\x80\n!!");  // emoji, a stray line break, then over the limit
    EXPECT_EQ(field->text(), "Jos\xC3\xA9\xF0\x9F\x98\x80!");
    Key(Key::Backspace, 2);  // two presses in one frame: "!" then the emoji, whole
    EXPECT_EQ(field->text(), "Jos\xC3\xA9");
    EXPECT_FALSE(Input::GetBackKeyDown());  // Backspace edits text while editing
    // More presses than the 4 characters left: the surplus does nothing on an empty field.
    Key(Key::Backspace, 9);
    EXPECT_EQ(field->text(), "");
    EXPECT_TRUE(placeholder->enabled());
    // One notice per frame in which the text changed, not one per key: nine presses produced a
    // single "".
    EXPECT_EQ(changes, (std::vector<std::string>{"Jos\xC3\xA9", "Jos\xC3\xA9\xF0\x9F\x98\x80!", "Jos\xC3\xA9", ""}));
    EXPECT_TRUE(ends.empty());
}

TEST_F(InputFieldTest, ReturnOrAPressElsewhereEndsEditing) {
    Tap({540, 1200});
    // Looks like markup on purpose: the label must show the tag as typed, and its three characters
    // count towards the limit.
    Type("<b>Ann");
    EXPECT_EQ(field->textComponent->text(), "<b>Ann");
    EXPECT_FALSE(field->textComponent->richText());  // shown as typed
    Key(Key::Return);
    EXPECT_EQ(ends, std::vector<std::string>{"<b>Ann"});
    EXPECT_FALSE(field->isFocused());
    EXPECT_FALSE(Input::textInputActive());
    Type("zz");
    EXPECT_EQ(field->text(), "<b>Ann");  // not editing: typing goes nowhere

    Tap({540, 1200});
    Type("a");  // the limit holds: "<b>Ann" is already 6 characters
    // Tells whether the "a" was refused. Had it been accepted, this would remove it and leave
    // "<b>Ann"; instead the last "n" goes, giving "<b>An".
    Key(Key::Backspace);
    Tap({540, 400});
    EXPECT_EQ(ends, (std::vector<std::string>{"<b>Ann", "<b>An"}));
    EXPECT_EQ(EventSystem::selected(), nullptr);
    EXPECT_FALSE(Input::textInputActive());
    // The same key has two roles, chosen by whether a field is being edited. The state lasts for
    // the frame just stepped, so it is read right after.
    Key(Key::Backspace);
    EXPECT_TRUE(Input::GetBackKeyDown());  // Backspace is the back key again
}

TEST_F(InputFieldTest, NotInteractableFieldIgnoresPresses) {
    field->SetInteractable(false);
    Tap({540, 1200});
    EXPECT_FALSE(field->isFocused());
    EXPECT_FALSE(Input::textInputActive());
}

}  // namespace uitest

namespace uitest {

TEST_F(InputFieldTest, HidingTheFieldEndsEditingDestroyingItStaysSilent) {
    Tap({540, 1200});
    Type("Bo");
    // No Step follows before the checks, so editing has to end, and report its text, within this
    // call.
    field->gameObject()->SetActive(false);  // the menu closes while the name is being typed
    EXPECT_EQ(ends, std::vector<std::string>{"Bo"});
    EXPECT_FALSE(Input::textInputActive());

    field->gameObject()->SetActive(true);
    // The field needs a new tap to be edited again, so that it is destroyed in the middle of an
    // edit.
    Tap({540, 1200});
    world.Destroy(field->gameObject());
    Step();
    // Still just the report from hiding: destruction raises no end event, but text input must be
    // released all the same. The field pointer is no longer usable here, so the checks read only
    // the recorded list and Input.
    EXPECT_EQ(ends.size(), 1u);
    EXPECT_FALSE(Input::textInputActive());
}

}  // namespace uitest
