#pragma once
// The in-app review service's stand-in on the desktop. A flow is two steps, each answered on a later
// frame (on the main thread): RequestReviewFlow gives the information a launch needs (or an error), and
// LaunchReviewFlow shows the review dialog and completes once it is gone. Like the real service it never
// tells whether the player rated: a launch completes without an error whether the dialog was shown or
// not, and the dialog takes the window's focus while it is up (the app sees a focus loss, then a gain).
//
// How it answers is a setting (--review shown|quiet|error; the services' fail and offline modes make
// every request fail):
//   shown  the dialog appears for the first launch of the run; later launches complete without it
//          (the real service's quota)
//   quiet  launches complete without a dialog
//   error  requests fail
//
// The dialog is drawn by the stand-in itself over everything (drawing order 32000): five stars, "Not now"
// and "Submit". Either button closes it.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace engine {
class GameObject;
}

namespace Orvanta::Services {

enum class ReviewAnswer { Shown, Quiet, Error };

struct ReviewInfo {
    uint64_t id = 0;
};

class ReviewService {
public:
    static constexpr int DIALOG_ORDER = 32000;

    static void SetAnswer(ReviewAnswer answer);
    static ReviewAnswer Answer();
    static std::optional<ReviewAnswer> Parse(const std::string& text);
    static const char* Name(ReviewAnswer answer);

    void RequestReviewFlow(std::function<void(std::optional<ReviewInfo> info, const std::string& error)> done);
    void LaunchReviewFlow(const ReviewInfo& info, std::function<void(const std::string& error)> done);

    // The dialog on screen, or null; its buttons are "Panel/NotNow" and "Panel/Submit", its stars
    // "Panel/Stars/Star1" to "Star5".
    static engine::GameObject* Dialog();
    static int dialogsShown();   // this run
    static int starsGiven();     // of the last dialog submitted (0: dismissed)
    // Forget the run's quota and answers (tests).
    static void Reset();
};

}  // namespace Orvanta::Services
