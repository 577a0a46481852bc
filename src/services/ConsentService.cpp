/*
 * Works out whether ads may be requested from the region, the under-age tag and the answer kept in
 * the preferences. RequestConsentInfoUpdate() comes first; once its callback has reported no
 * error, LoadConsentForm() can deliver a form, Show() puts it up, and Answer() stores the result
 * and posts the dismiss callback. The status getters compute their result from the shared state at
 * the moment of the call. That state has no lock, so calls belong on the main thread, where the
 * posted callbacks change it too.
 */
#include "services/ConsentService.h"

#include "engine/Log.h"
#include "engine/MainThread.h"
#include "engine/Prefs.h"

namespace Orvanta::Services {

namespace {

// infoUpdated gates the status getters and the form loading; a failed update after a successful
// one leaves it true. pendingDismiss belongs to the form on screen, from Show() until Answer()
// takes it.
struct State {
    ConsentRegion region = ConsentRegion::InsideGdprArea;
    std::optional<FormError> updateError, formLoadError;
    bool infoUpdated = false;
    bool underAge = false;
    IConsentPresenter* presenter = nullptr;
    std::function<void(std::optional<FormError>)> pendingDismiss;
    bool formShowing = false;
};

State& S() {
    static State state;
    return state;
}

}  // namespace

// With no default label a compiler can warn when an enumerator is added without a name; the return
// after the switch covers values outside the enum.
const char* UserConsentStatusName(UserConsentStatus status) {
    switch (status) {
        case UserConsentStatus::Unknown: return "Unknown";
        case UserConsentStatus::NotRequired: return "NotRequired";
        case UserConsentStatus::Required: return "Required";
        case UserConsentStatus::Obtained: return "Obtained";
    }
    return "Unknown";
}

const char* PrivacyOptionsRequirementStatusName(PrivacyOptionsRequirementStatus status) {
    switch (status) {
        case PrivacyOptionsRequirementStatus::Unknown: return "Unknown";
        case PrivacyOptionsRequirementStatus::NotRequired: return "NotRequired";
        case PrivacyOptionsRequirementStatus::Required: return "Required";
    }
    return "Unknown";
}

const char* ConsentAnswerName(ConsentAnswer answer) {
    switch (answer) {
        case ConsentAnswer::None: return "None";
        case ConsentAnswer::Accepted: return "Accepted";
        case ConsentAnswer::Rejected: return "Rejected";
        case ConsentAnswer::Closed: return "Closed";
    }
    return "None";
}

void ConsentService::SetRegion(ConsentRegion region) { S().region = region; }
ConsentRegion ConsentService::Region() { return S().region; }
void ConsentService::SetUpdateError(std::optional<FormError> error) { S().updateError = std::move(error); }
void ConsentService::SetFormLoadError(std::optional<FormError> error) { S().formLoadError = std::move(error); }
void ConsentService::SetPresenter(IConsentPresenter* presenter) { S().presenter = presenter; }
bool ConsentService::IsFormShowing() { return S().formShowing; }

engine::Event<ConsentAnswer>& ConsentService::OnAnswered() {
    static engine::Event<ConsentAnswer> event;
    return event;
}

// A missing key reads as 0 and, like a number other than 1 or 2, gives None.
ConsentAnswer ConsentService::StoredAnswer() {
    int v = engine::Prefs::GetInt(PP_CONSENT_ANSWER, 0);
    return v == 1 ? ConsentAnswer::Accepted : v == 2 ? ConsentAnswer::Rejected : ConsentAnswer::None;
}

void ConsentService::RequestConsentInfoUpdate(const ConsentRequestParameters& parameters,
                                              std::function<void(std::optional<FormError>)> onUpdated) {
    // Taken at the call, so a SetUpdateError() made before the callback runs does not change this
    // request.
    std::optional<FormError> error = S().updateError;
    bool underAge = parameters.tagForUnderAgeOfConsent;
    engine::MainThread::Post([error, underAge, onUpdated = std::move(onUpdated)] {
        if (!error) {
            S().infoUpdated = true;
            S().underAge = underAge;
        }
        if (onUpdated) onUpdated(error);
    });
}

UserConsentStatus ConsentService::GetConsentStatus() {
    if (!S().infoUpdated) return UserConsentStatus::Unknown;
    // Tested before the stored answer: an under-age player inside the area gets NotRequired, and
    // CanRequestAds() is then true without a form.
    if (S().region == ConsentRegion::OutsideGdprArea || S().underAge) return UserConsentStatus::NotRequired;
    return StoredAnswer() == ConsentAnswer::None ? UserConsentStatus::Required : UserConsentStatus::Obtained;
}

PrivacyOptionsRequirementStatus ConsentService::GetPrivacyOptionsRequirementStatus() {
    if (!S().infoUpdated) return PrivacyOptionsRequirementStatus::Unknown;
    return S().region == ConsentRegion::InsideGdprArea && !S().underAge ? PrivacyOptionsRequirementStatus::Required
                                                                        : PrivacyOptionsRequirementStatus::NotRequired;
}

bool ConsentService::CanRequestAds() {
    UserConsentStatus status = GetConsentStatus();
    return status == UserConsentStatus::NotRequired || status == UserConsentStatus::Obtained;
}

// Does not look at infoUpdated, so outside the area it is true even while CanRequestAds() still
// waits for the first update.
bool ConsentService::PersonalisedAdsAllowed() {
    if (S().region == ConsentRegion::OutsideGdprArea) return true;
    return StoredAnswer() == ConsentAnswer::Accepted;
}

void ConsentService::LoadConsentForm(std::function<void(std::shared_ptr<ConsentForm>, std::optional<FormError>)> onLoaded) {
    std::optional<FormError> error = S().formLoadError;
    // Also decided at the call: a load made right after the first RequestConsentInfoUpdate(),
    // before its posted callback has run, fails with code 1.
    if (!error && !S().infoUpdated) error = FormError{1, "Consent information has not been updated."};
    engine::MainThread::Post([error, onLoaded = std::move(onLoaded)] {
        if (!onLoaded) return;
        if (error)
            onLoaded(nullptr, error);
        else
            onLoaded(std::make_shared<ConsentForm>(), std::nullopt);
    });
}

void ConsentForm::Show(std::function<void(std::optional<FormError>)> onDismissed) {
    // One form object can be shown once, and one form can be up at a time. The refusal is posted,
    // so onDismissed does not run inside Show().
    if (shown_ || S().formShowing) {
        engine::MainThread::Post([onDismissed = std::move(onDismissed)] {
            if (onDismissed) onDismissed(FormError{2, "The consent form is already shown or was used."});
        });
        return;
    }
    shown_ = true;
    // Set before the presenter is called, because it may answer at once and Answer() ignores
    // answers while formShowing is false.
    S().formShowing = true;
    S().pendingDismiss = std::move(onDismissed);
    if (S().presenter) S().presenter->PresentConsentForm([](ConsentAnswer answer) { ConsentService::Answer(answer); });
}

void ConsentService::Answer(ConsentAnswer answer) {
    if (!S().formShowing) return;
    S().formShowing = false;
    // Closed leaves the preferences alone: without an earlier answer the status stays Required,
    // while an earlier Accepted remains in force.
    if (answer == ConsentAnswer::Accepted || answer == ConsentAnswer::Rejected) {
        engine::Prefs::SetInt(PP_CONSENT_ANSWER, answer == ConsentAnswer::Accepted ? 1 : 2);
        engine::Prefs::Save();
    }
    engine::Log::Info(std::string("[ConsentService] answer: ") + ConsentAnswerName(answer));
    OnAnswered().Invoke(answer);
    auto dismiss = std::move(S().pendingDismiss);
    S().pendingDismiss = nullptr;
    // nullopt means the form was shown, even if the player only closed it.
    if (dismiss) engine::MainThread::Post([dismiss] { dismiss(std::nullopt); });
}

void ConsentService::Reset() {
    // Drops a waiting dismiss callback without running it. Listeners of OnAnswered() stay, as that
    // event lives outside State.
    S() = State{};
    engine::Prefs::DeleteKey(PP_CONSENT_ANSWER);
}

}  // namespace Orvanta::Services
