/*
 * Keeps a line of text, its label and its placeholder in step while the keyboard edits it. Setters
 * pass through Assign, which cleans, limits and shows the text; typing is handled in Update while
 * the field is focused. Activation takes the event system's selection and turns text input on, and
 * EndEdit undoes both.
 */
#include "engine/ui/InputField.h"

#include "engine/EventSystem.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/ui/Text.h"
#include "engine/ui/Utf8.h"

namespace engine {

std::string InputField::Limit(std::string text) const {
    // The limit counts code points but resize takes bytes, so the cut is made at a code point's
    // byte offset and never splits a character.
    if (characterLimit_ > 0 && utf8::Length(text) > static_cast<size_t>(characterLimit_))
        text.resize(utf8::OffsetOf(text, static_cast<size_t>(characterLimit_)));
    return text;
}

bool InputField::Assign(std::string text) {
    text = Limit(utf8::SanitizeTyped(text));
    if (text == text_) return false;
    text_ = std::move(text);
    Show();
    return true;
}

void InputField::SetText(std::string text) {
    if (Assign(std::move(text))) onValueChanged.Invoke(text_);
}

void InputField::SetTextWithoutNotify(std::string text) { Assign(std::move(text)); }

void InputField::SetCharacterLimit(int limit) {
    characterLimit_ = limit < 0 ? 0 : limit;
    // Runs the current text through the new limit, so shortening it raises onValueChanged.
    SetText(text_);
}

void InputField::Show() {
    if (Text* t = textComponent.Get()) {
        t->SetRichText(false);  // a name typed as "<b>" is a name, not markup
        t->SetText(text_);
    }
    if (Graphic* p = placeholder.Get()) p->SetEnabled(text_.empty());
}

void InputField::Awake() {
    Selectable::Awake();
    Show();
}

// Again here, for a label or placeholder assigned after the field was created.
void InputField::Start() { Show(); }

void InputField::ActivateInputField() {
    if (focused_ || !IsInteractable()) return;
    focused_ = true;
    EventSystem::SetSelected(gameObject());
    Input::SetTextInputActive(true);
}

void InputField::DeactivateInputField() { EndEdit(true); }

void InputField::EndEdit(bool notify) {
    if (!focused_) return;
    // Cleared before the listeners run, so an onEndEdit listener that deactivates the field again
    // returns at once.
    focused_ = false;
    GameObject* selected = EventSystem::selected();
    if (selected == gameObject()) {
        EventSystem::SetSelected(nullptr);
        selected = nullptr;
    }
    // Another field may have taken the keyboard in the same press.
    if (!selected || !selected->GetComponent<InputField>()) Input::SetTextInputActive(false);
    if (notify) onEndEdit.Invoke(text_);
}

void InputField::OnPointerDown(PointerEventData& e) {
    Selectable::OnPointerDown(e);
    ActivateInputField();
}

void InputField::OnDisable() {
    EndEdit(!IsDestroying());
    Selectable::OnDisable();
}

void InputField::Update() {
    if (!focused_) return;
    if (EventSystem::selected() != gameObject() || !IsInteractable()) {
        DeactivateInputField();  // a press elsewhere took the selection
        return;
    }
    std::string edited = text_;
    edited += utf8::SanitizeTyped(Input::typedText());
    // Limited before Backspace is applied: with a limit of 5, "abcde" plus a typed "f" and one
    // Backspace in the same frame gives "abcd".
    edited = Limit(std::move(edited));
    for (int n = Input::GetKeyDownCount(Key::Backspace); n > 0 && utf8::PopBack(edited); --n) {
    }
    if (edited != text_) {
        text_ = std::move(edited);
        Show();
        onValueChanged.Invoke(text_);
    }
    // Checked last, so text typed in the same frame as Return reaches onValueChanged first and is
    // included in onEndEdit.
    if (Input::GetKeyDown(Key::Return)) DeactivateInputField();
}

}  // namespace engine
