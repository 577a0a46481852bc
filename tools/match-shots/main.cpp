// match-shots: plays one match of the match screen through the pointer, as a person would (touches go
// through the input layer onto the squares), and writes PNGs of the moments worth looking at.
//
//   match-shots [--out DIR] [--seed S] [--behaviour NAME]
//
// Writes DIR/01-start.png, 02-aiming.png (a shot in flight), 03-miss.png, 04-hit.png, 05-computer.png
// (the computer's turn over the player's fleet), 06-sunk.png (a wreck and its revealed ring),
// 06-coins.png (a sink reward flying to the coin counter), 07-late.png and 08-result.png, and short
// frame sequences of the presentation:
//   flight-1..6.png   the first shot's aircraft crossing the screen until it has gone
//   turn-1..6.png     the first turn change, 09-turn-half.png at its middle
//   shake-1..6.png    the header shake after the first sinking
//   bomb-1..7.png     an atomic bomb bought through its button, from arming to the blast
//   10-radar.png      the radar's echoes over the computer's hidden ships
//   11-confetti.png   a confetti burst over the result banner when the player has won
// Runs without a display under SDL_VIDEODRIVER=dummy.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "../ShotTool.h"
#include "app/Scenes.h"
#include "app/scenes/MatchEffectsArt.h"
#include "data/DataAccess.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"
#include "engine/backend/sdl/SdlBackend.h"
#include "engine/ui/Camera.h"
#include "match/AIPlayer.h"
#include "match/GridPlayer.h"
#include "match/LocalPlayer.h"
#include "match/MatchAnimations.h"
#include "match/MatchController.h"
#include "match/PowerUp.h"
#include "match/ShipInGame.h"
#include "match/Square.h"
#include "shell/GameManager.h"

using namespace Kelvast;

namespace {

struct Shots {
    engine::Engine& eng;
    std::string dir;
    void Take(const std::string& name) {
        const std::string path = dir + "/" + name;
        if (eng.backend().SaveScreenshot(path)) {
            std::printf("match-shots: %s\n", path.c_str());
        } else {
            std::fprintf(stderr, "match-shots: could not write %s\n", path.c_str());
        }
    }
};

// The first unshot square in scan order next to a live hit, else the first unshot square on a
// checkerboard, else any: a plain human-like search.
Square* NextTarget(GridPlayer& board) {
    auto shot = [&](engine::Vec2Int c) { return !BoardState::OnBoard(c) || board.SquareOf(c)->isRevealed; };
    for (int i = 0; i < 100; ++i) {
        engine::Vec2Int c = BoardState::Coord(i);
        Square* s = board.SquareOf(c);
        ShipInGame* ship = s->isRevealed && s->isOccupied ? board.ShipAt(c) : nullptr;
        if (!ship || ship->_Sunk) continue;
        for (engine::Vec2Int n : Grid::GetSNeigboringToAPoint(c))
            if (!shot(n)) return board.SquareOf(n);
    }
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i < 100; ++i) {
            engine::Vec2Int c = BoardState::Coord(i);
            if ((pass == 1 || (c.x + c.y) % 2 == 0) && !shot(c)) return board.SquareOf(c);
        }
    return nullptr;
}

// The inner square whose 3 x 3 block has the most unshot squares: where a person would drop a bomb.
Square* BombTarget(GridPlayer& board) {
    Square* best = nullptr;
    int most = -1;
    for (int i = 0; i < 100; ++i) {
        engine::Vec2Int c = BoardState::Coord(i);
        if (c.x < 1 || c.x > 8 || c.y < 1 || c.y > 8) continue;
        int unshot = !board.SquareOf(c)->isRevealed;
        for (engine::Vec2Int n : Grid::GetSurroundingToAPoint(c)) unshot += !board.SquareOf(n)->isRevealed;
        if (unshot > most) most = unshot, best = board.SquareOf(c);
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    std::string out, seedText = "5", behaviour;
    if (!shots::ReadOptions(argc, argv, "match-shots", out, {{"--seed", "S", &seedText}, {"--behaviour", "NAME", &behaviour}}))
        return 2;
    const auto seed = static_cast<uint32_t>(std::strtoul(seedText.c_str(), nullptr, 10));
    auto window = shots::OpenWindow("match-shots", out);
    if (!window) return 1;
    engine::EngineConfig config;
    config.inMemoryPrefs = true;
    config.seed = seed;
    int code = 0;
    {
        engine::Engine eng(config);
        eng.SetBackend(std::move(window));
        RegisterScenes();
        engine::SceneManager::LoadSceneNow("Match");
        eng.StepFrames(30, 1.f / 60);
        Shots shots{eng, out};
        LocalPlayer* local = eng.world().FindObjectOfType<LocalPlayer>();
        AIPlayer* ai = eng.world().FindObjectOfType<AIPlayer>();
        GameManager* gm = GameManager::Instance();
        engine::Camera* cam = engine::Camera::main();
        if (!local || !ai || !gm || !cam) {
            std::fprintf(stderr, "match-shots: the match screen is incomplete\n");
            return 1;
        }
        for (int b = 0; b < AI_MATCH_BEHAVIOUR_COUNT; ++b)
            if (behaviour == AIMatchBehaviourName(static_cast<AIMatchBehaviour>(b))) ai->SetAIBehaviour(static_cast<AIMatchBehaviour>(b));
        GridPlayer& board = *local->_Grid;
        MatchAnimations& anim = *MatchAnimations::Instance();
        DataAccess::SetCurrentCoins(5000);  // enough for the bomb bought below
        shots.Take("01-start.png");
        auto touch = [&](engine::Vec3 world) {
            const engine::Vec2 at = cam->WorldToScreenPoint(world);
            engine::Input::PushPointerDown(0, at);
            eng.Step(1.f / 60);
            engine::Input::PushPointerUp(0, at);
            eng.Step(1.f / 60);
        };
        // `count` frames `every` seconds apart, named prefix-1.png, prefix-2.png, ...
        auto sequence = [&](const char* prefix, int count, float every) {
            for (int i = 1; i <= count; ++i) {
                shots.Take(std::string(prefix) + "-" + std::to_string(i) + ".png");
                if (i < count) eng.StepSeconds(every, 1.f / 60);
            }
        };
        bool turnSeen = false;
        double turnEnded = 0;
        engine::Subscription turnEnds(MatchController::OnEndTurn, [&](Player* p) {
            if (p != local || turnSeen) return;
            turnSeen = true;
            turnEnded = engine::Time::time();
        });
        bool bombed = false, shaken = false, turnTaken = false, radar = false;

        bool aimed = false, missed = false, hit = false, computer = false, sunk = false, late = false, coins = false;
        int sunkBefore = 0;
        const double limit = engine::Time::time() + 3600;
        auto over = [&] { return gm->WinWindow->activeSelf() || gm->LoseWindow->activeSelf(); };
        while (!over() && engine::Time::time() < limit) {
            if (local->PlayingMatch && local->IsMyTurn() && !local->_isAnimatingAttack) {
                // Once two ships are down, the player buys an atomic bomb with its button and drops it.
                if (!bombed && board.GetSunkShips() >= 2) {
                    bombed = true;
                    for (PowerUp* p : eng.world().FindObjectsOfType<PowerUp>())
                        if (p->_Kelvast_AttackType == AttackType::ATOMIC) touch(p->transform().position());
                    eng.StepSeconds(0.2f, 1.f / 60);
                    shots.Take("bomb-1.png");  // armed: the veil darkens, the border is closed
                    if (Square* centre = BombTarget(board); centre && local->_bombSelectionActive) {
                        const engine::Vec2 w = centre->GetWorldPosition();
                        touch({w.x, w.y, 0});
                        const float every = anim.AtomicLandingTime() / 5;
                        for (int i = 2; i <= 7; ++i) {
                            eng.StepSeconds(every, 1.f / 60);
                            shots.Take("bomb-" + std::to_string(i) + ".png");
                        }
                        eng.StepUntil([&] { return !local->IsMyTurn() || !local->_isAnimatingAttack; }, 10.f, 1.f / 60);
                    }
                    continue;
                }
                // Later the radar, bought the same way: its echoes show three seconds in.
                if (bombed && !radar && board.GetSunkShips() >= 4) {
                    radar = true;
                    for (PowerUp* p : eng.world().FindObjectsOfType<PowerUp>())
                        if (p->_Kelvast_AttackType == AttackType::RADAR) touch(p->transform().position());
                    eng.StepSeconds(3.3f, 1.f / 60);
                    shots.Take("10-radar.png");
                    continue;
                }
                Square* target = NextTarget(board);
                if (!target) break;
                const engine::Vec2 w = target->GetWorldPosition();
                touch({w.x, w.y, 0});
                if (!aimed) {
                    // The aircraft's whole crossing; the second frame is the shot in flight.
                    for (int i = 1; i <= 6; ++i) {
                        shots.Take("flight-" + std::to_string(i) + ".png");
                        if (i == 2) shots.Take("02-aiming.png");
                        eng.StepSeconds(anim.basicAttackDuration / 5, 1.f / 60);
                    }
                    aimed = true;
                }
                const int sunkNow = board.GetSunkShips();
                const bool landed = eng.StepUntil([&] { return target->isRevealed || !local->IsMyTurn(); }, 10.f, 1.f / 60);
                if (!shaken && board.GetSunkShips() > sunkNow) {
                    shaken = true;
                    sequence("shake", 6, 0.12f);
                } else if (landed && target->isRevealed && !coins && board.GetSunkShips() > sunkBefore) {
                    eng.StepSeconds(0.3f, 1.f / 60);  // the sink reward's coins on their way to the counter
                    shots.Take("06-coins.png");
                    coins = true;
                }
                if (landed && target->isRevealed) {
                    eng.StepSeconds(0.8f, 1.f / 60);  // the marks grow in
                    if (!target->isOccupied && !missed) {
                        shots.Take("03-miss.png");
                        missed = true;
                    } else if (target->isOccupied && !hit) {
                        shots.Take("04-hit.png");
                        hit = true;
                    }
                    if (!sunk && board.GetSunkShips() > sunkBefore) {
                        shots.Take("06-sunk.png");
                        sunk = true;
                    }
                    sunkBefore = board.GetSunkShips();
                    if (!late && board.GetSunkShips() >= 6) {
                        shots.Take("07-late.png");
                        late = true;
                    }
                }
                continue;
            }
            if (turnSeen && !turnTaken && !ai->IsMyTurn()) {
                // The first turn change: its middle, then frames across it.
                if (!turnTaken && engine::Time::time() - turnEnded > 1.5 / 60) {
                    turnSeen = false;  // it began while other frames were being taken: wait for the next one
                } else if (!turnTaken) {
                    turnTaken = true;
                    // Frames across the change from its start, and its middle on its own.
                    const double half = turnEnded + anim.switchTurnDuration / 2;
                    for (int i = 1; i <= 6; ++i) {
                        while (engine::Time::time() < turnEnded + anim.SwitchLength() * (i - 1) / 5 - 1e-6) {
                            eng.Step(1.f / 60);
                            if (engine::Time::time() >= half - 1e-6 && engine::Time::time() < half + 1.f / 60) shots.Take("09-turn-half.png");
                        }
                        shots.Take("turn-" + std::to_string(i) + ".png");
                    }
                }
            }
            if (!computer && ai->IsMyTurn()) {
                eng.StepSeconds(1.0f, 1.f / 60);
                shots.Take("05-computer.png");
                computer = true;
                continue;
            }
            eng.Step(1.f / 60);
        }
        eng.StepSeconds(1.5f, 1.f / 60);
        shots.Take("08-result.png");
        if (gm->WinWindow->activeSelf()) {
            eng.world().Instantiate(MatchEffectsArt::Confetti(), gm->WinWindow.Get());
            eng.StepSeconds(0.6f, 1.f / 60);
            shots.Take("11-confetti.png");
        }
        if (!over()) {
            std::fprintf(stderr, "match-shots: the match did not end\n");
            code = 1;
        } else {
            std::printf("match-shots: %s, %d matches played, %d won\n",
                        gm->WinWindow->activeSelf() ? "the player won" : "the computer won", DataAccess::GetMatchPlayed(),
                        DataAccess::GetVictories());
        }
    }
    SDL_Quit();
    return code;
}
