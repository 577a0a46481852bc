/*
 * Keeps one replaceable function that supplies the match summary; each read calls it afresh, and
 * with none set the answer is empty.
 */
#include "data/MatchSummary.h"

namespace Kelvast {

namespace {
std::function<std::optional<MatchSummary>()>& Source() {
    static std::function<std::optional<MatchSummary>()> source;
    return source;
}
}  // namespace

std::optional<MatchSummary> MatchSummary::Current() {
    if (!Source()) return std::nullopt;
    return Source()();
}

void MatchSummary::SetSource(std::function<std::optional<MatchSummary>()> source) { Source() = std::move(source); }

}  // namespace Kelvast
