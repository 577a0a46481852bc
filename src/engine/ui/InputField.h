#pragma once
// A single-line text field. A press on it starts editing (it becomes the event system's selected object
// and Backspace edits text instead of acting as the back key); typed text is appended, Backspace removes
// the last character (a whole code point), and Return, a press elsewhere, or disabling the field ends
// editing with onEndEdit (not when the field is being destroyed: its listeners may be going with it).
// onValueChanged follows every change of the text during editing.
// Typed text is kept to well-formed UTF-8 without control characters, within the character limit, and is
// shown as it is (never parsed as markup).
#include <string>

#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/ui/Selectable.h"

namespace engine {

class Graphic;
class Text;

class InputField : public Selectable {
public:
    const std::string& text() const { return text_; }
    void SetText(std::string text);  // raises onValueChanged when the text changes
    void SetTextWithoutNotify(std::string text);

    // In characters (code points); 0: no limit.
    int characterLimit() const { return characterLimit_; }
    void SetCharacterLimit(int limit);

    // The label that shows the text, and what is shown instead while the text is empty.
    Ref<Text> textComponent;
    Ref<Graphic> placeholder;

    Event<const std::string&> onValueChanged;
    Event<const std::string&> onEndEdit;

    bool isFocused() const { return focused_; }
    void ActivateInputField();
    void DeactivateInputField();

    void OnPointerDown(PointerEventData& e) override;

protected:
    void Awake() override;
    void Start() override;
    void OnDisable() override;
    void Update() override;

private:
    void EndEdit(bool notify);
    std::string Limit(std::string text) const;
    bool Assign(std::string text);  // true when the text changed
    void Show();

    std::string text_;
    int characterLimit_ = 0;
    bool focused_ = false;
};

}  // namespace engine
