// The consent gate: nothing starts until the consent service says ads may be requested.
#include "ads/AdsManager.h"
#include "engine/Format.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "services/ConsentService.h"

namespace Orvanta {

using Services::ConsentService;
using Services::UserConsentStatus;
using Services::FormError;
using Services::PrivacyOptionsRequirementStatus;

// Runs the gate as a chain of callbacks: update the consent info, load a form, then let
// OnConsentFormLoaded() decide whether to show it. Each path ends in CompleteConsentProcess() or
// InitializationFail(), except that a form held for manual showing waits for
// ShowConsentFormToInitialize(). The callbacks hold a Ref and test it, as the manager may be gone
// when an answer arrives.
void AdsManager::StartConsentGate() {
    Services::ConsentRequestParameters parameters;
    parameters.tagForUnderAgeOfConsent = m_tagForChildDirectedTreatment;
    engine::Ref<AdsManager> self(this);
    ConsentService::RequestConsentInfoUpdate(parameters, [self](std::optional<FormError> error) {
        AdsManager* m = self.Get();
        if (!m) return;
        if (error) {
            // Code 3 is logged as a publisher misconfiguration and completes the gate without
            // asking CanRequestAds(); other codes fail initialization.
            if (error->code == 3) {
                m->Log(engine::Format("Error {0}: Publishers misconfig. Initialize Ad System", error->code));
                m->CompleteConsentProcess();
            } else {
                m->Log(engine::Format("Error {0}: Unkown", error->code));
                m->InitializationFail();
            }
            return;
        }
        m->Log("Consent info updated");
        PrivacyOptionsRequirementStatus privacy = ConsentService::GetPrivacyOptionsRequirementStatus();
        m->Log(engine::Format("PrivacyOptionsRequirementStatus: {0}", Services::PrivacyOptionsRequirementStatusName(privacy)));
        // Must be set before the form is loaded, because OnConsentFormLoaded() reads it to enable
        // later changes of consent.
        if (privacy == PrivacyOptionsRequirementStatus::Required) m->m_userUnderGDPR = true;
        ConsentService::LoadConsentForm([self](std::shared_ptr<Services::ConsentForm> form, std::optional<FormError> loadError) {
            AdsManager* m = self.Get();
            if (!m) return;
            // A load error does not stop the chain here. It is logged and passed on as a flag,
            // since the consent status may need no form at all.
            if (loadError) m->LogFormError(loadError->code, loadError->message);
            m->OnConsentFormLoaded(std::move(form), loadError.has_value());
        });
    });
}

void AdsManager::OnConsentFormLoaded(std::shared_ptr<Services::ConsentForm> form, bool hadError) {
    if (m_userUnderGDPR) {
        m_isConsentFormModificationEnabled = true;
        OnConsentFormModificationEnabled.Invoke();
    }
    UserConsentStatus status = ConsentService::GetConsentStatus();
    engine::Log::Info(engine::Format("[AdsManager] ConsentStatus = {0}", Services::UserConsentStatusName(status)));
    if (status == UserConsentStatus::Unknown || status == UserConsentStatus::Required) {
        if (!form || hadError) {
            // A form is asked for but none came: without an answer no ad may be requested, so the gate
            // ends as the service says (FAIL when it forbids ads) instead of waiting for ever.
            EndConsentProcess();
            return;
        }
        // The form is kept as a member so that it can outlive this call when showing is manual.
        m_consentForm = std::move(form);
        // Automatic mode shows the form at once. In manual mode it is held until
        // ShowConsentFormToInitialize() has been called, whether that came before or after the
        // form arrived.
        if (!m_manualConsentShow || m_allowToShowConsentForm) ShowHeldConsentForm();
        return;
    }
    EndConsentProcess();
}

void AdsManager::ShowHeldConsentForm() {
    // The local copy keeps the form alive should Show() call back before it returns, since the
    // callback resets m_consentForm.
    std::shared_ptr<Services::ConsentForm> form = m_consentForm;
    if (!form) return;
    engine::Ref<AdsManager> self(this);
    form->Show([self](std::optional<FormError> error) {
        AdsManager* m = self.Get();
        if (!m) return;
        m->m_consentForm.reset();
        if (error) {
            m->LogFormError(error->code, error->message);
            m->InitializationFail();
            return;
        }
        m->EndConsentProcess();
    });
}

// The service's own answer decides, not the fact that a form was dismissed: a user may close the
// form and still leave ads forbidden.
void AdsManager::EndConsentProcess() {
    if (!ConsentService::CanRequestAds()) {
        Log("Cannot request Ads");
        InitializationFail();
        return;
    }
    Log("Can request Ads");
    CompleteConsentProcess();
}

void AdsManager::CompleteConsentProcess() {
    if (m_isConsentProcessCompleted) return;
    // Set before the event, so a listener that leads back here returns at once. Clearing the event
    // afterwards makes its listeners one-shot.
    m_isConsentProcessCompleted = true;
    OnConsentProcessCompleted.Invoke();
    OnConsentProcessCompleted.Clear();
    m_consentContinueId = 0;
}

void AdsManager::LogFormError(int code, const std::string& message) {
    Log("Error loading consent form. Error code: " + std::to_string(code) + ". Error msg:" + message);
}

void AdsManager::ShowConsentFormToInitialize() {
    engine::Log::Info("[AdsManager] Manual Consent Initialization");
    m_allowToShowConsentForm = true;
    if (m_consentForm) ShowHeldConsentForm();
}

// Loads a fresh form and shows it outside the gate: errors are logged, but neither the completed
// flag nor the initialization status is changed.
void AdsManager::ShowConsentForm() {
    engine::Ref<AdsManager> self(this);
    ConsentService::LoadConsentForm([self](std::shared_ptr<Services::ConsentForm> form, std::optional<FormError> error) {
        AdsManager* m = self.Get();
        if (!m) return;
        if (error) m->LogFormError(error->code, error->message);
        if (!form) return;
        form->Show([self](std::optional<FormError> dismissError) {
            if (AdsManager* m = self.Get(); m && dismissError) m->LogFormError(dismissError->code, dismissError->message);
        });
    });
}

// Polls until the gate completes, the status leaves PENDING, the manager goes away or the time
// runs out. It does not report which, so the caller must check the state itself.
engine::Routine AdsManager::WaitConsentFormCompleteOrFail(float waitSecondsInterval, float secondsTimeOut) {
    engine::Ref<AdsManager> self(this);
    const double start = engine::Time::realtimeSinceStartup();
    for (;;) {
        AdsManager* m = self.Get();
        if (!m || m->m_isConsentProcessCompleted || m->initializationStatus() != InitializationStatus::PENDING) co_return;
        // Zero or less means no time limit. The test runs between waits, so the end can come late:
        // with a limit of 5 and an interval of 1, a check at exactly 5 waits once more and ends
        // near 6.
        if (secondsTimeOut > 0 && engine::Time::realtimeSinceStartup() - start > secondsTimeOut) co_return;
        co_await engine::RealSeconds(waitSecondsInterval);
    }
}

}  // namespace Orvanta
