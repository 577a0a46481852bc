#pragma once
// Stand-in for the user-messaging consent service. It knows the player's region (inside or outside the
// GDPR area, a setting), stores the player's answer in the preferences, and tells whether ads may be
// requested. Its answers come on the main thread at a later frame, as the real service's callbacks do.
//
//   RequestConsentInfoUpdate  learns whether a form is required (inside the area, no answer stored yet);
//                             a player tagged under the age of consent is never asked
//   LoadConsentForm           gives a form to show (or an error)
//   ConsentForm::Show         puts the form on screen; the player accepts, rejects or closes it
//
// Status: Unknown 0, NotRequired 1, Required 2, Obtained 3. Accepting or rejecting both obtain consent
// (rejecting means non-personalised ads); closing the form leaves the status Required, and then no ad
// may be requested until the player answers.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/Event.h"

namespace Orvanta::Services {

enum class UserConsentStatus { Unknown = 0, NotRequired = 1, Required = 2, Obtained = 3 };
enum class PrivacyOptionsRequirementStatus { Unknown = 0, NotRequired = 1, Required = 2 };
enum class ConsentAnswer { None = 0, Accepted = 1, Rejected = 2, Closed = 3 };
enum class ConsentRegion { InsideGdprArea, OutsideGdprArea };

const char* UserConsentStatusName(UserConsentStatus status);
const char* PrivacyOptionsRequirementStatusName(PrivacyOptionsRequirementStatus status);
const char* ConsentAnswerName(ConsentAnswer answer);

struct FormError {
    int code = 0;
    std::string message;
};

struct ConsentRequestParameters {
    bool tagForUnderAgeOfConsent = false;
};

// What the game draws: the form, on the main thread; it answers once through `answer`.
class IConsentPresenter {
public:
    virtual ~IConsentPresenter() = default;
    virtual void PresentConsentForm(std::function<void(ConsentAnswer)> answer) = 0;
};

class ConsentForm {
public:
    // Shows the form; onDismissed runs (main thread) when the player has answered, with an error when the
    // form could not be shown.
    void Show(std::function<void(std::optional<FormError>)> onDismissed);

private:
    friend class ConsentService;
    bool shown_ = false;
};

class ConsentService {
public:
    static void SetRegion(ConsentRegion region);
    static ConsentRegion Region();
    // Makes the next info update fail with this code (tests); nullopt: no failure.
    static void SetUpdateError(std::optional<FormError> error);
    // Makes form loads fail (tests).
    static void SetFormLoadError(std::optional<FormError> error);

    static void RequestConsentInfoUpdate(const ConsentRequestParameters& parameters,
                                         std::function<void(std::optional<FormError>)> onUpdated);
    static void LoadConsentForm(std::function<void(std::shared_ptr<ConsentForm>, std::optional<FormError>)> onLoaded);

    static UserConsentStatus GetConsentStatus();
    static PrivacyOptionsRequirementStatus GetPrivacyOptionsRequirementStatus();
    static bool CanRequestAds();
    // The last answer stored (Accepted or Rejected), None before any.
    static ConsentAnswer StoredAnswer();
    // Whether personalised ads are allowed (accepted, or outside the area).
    static bool PersonalisedAdsAllowed();

    // Raised on every answer the player gives, after it is stored; the analytics consent follows it.
    static engine::Event<ConsentAnswer>& OnAnswered();

    // The game's drawing of the form (not owned). Without one a shown form waits for Answer().
    static void SetPresenter(IConsentPresenter* presenter);
    // The player's answer to the form on screen (what the presenter and tests call).
    static void Answer(ConsentAnswer answer);
    static bool IsFormShowing();

    // Forgets the stored answer and the settings (tests; also the debug "reset consent").
    static void Reset();

    static constexpr const char* PP_CONSENT_ANSWER = "u7#Qc1!rVm9^eLz0k";
};

}  // namespace Orvanta::Services
