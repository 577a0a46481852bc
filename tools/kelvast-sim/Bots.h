#pragma once
// The bots that touch the local player's squares in headless matches. They see only what a player sees:
// which squares have been shot, which shots hit, and the wrecks of sunk ships.
#include <optional>
#include <string>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "match/BoardState.h"

namespace Kelvast {
class LocalPlayer;
}

namespace sim {

enum class BotKind { Random, Hunt };
bool ParseBotKind(const std::string& text, BotKind& out);

// What a player can know of the board they shoot at.
struct VisibleBoard {
    std::array<bool, 100> shot{};
    std::array<bool, 100> hit{};         // shot and a ship was there
    std::array<bool, 100> sunkCell{};    // part of a wreck
    static VisibleBoard From(const Kelvast::BoardState& board);
};

// The square the bot shoots next, or none when nothing is left.
std::optional<engine::Vec2Int> ChooseRandom(const VisibleBoard& board);
// Finishes a damaged ship first (along the line once two hits show it), never shoots a square next to a
// hit diagonally or next to a wreck (ships never touch), and otherwise shoots at random.
std::optional<engine::Vec2Int> ChooseHunt(const VisibleBoard& board);

class SimBot : public engine::Component {
public:
    engine::Ref<Kelvast::LocalPlayer> player;
    BotKind kind = BotKind::Random;

protected:
    void Update() override;
};

}  // namespace sim
