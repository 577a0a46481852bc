// match-shots: plays one match of the match screen through the pointer, as a person would (touches go
// through the input layer onto the squares), and writes PNGs of the moments worth looking at.
//
//   match-shots [--out DIR] [--seed S] [--behaviour NAME]
//
// Writes DIR/01-start.png, 02-aiming.png (a shot in flight), 03-miss.png, 04-hit.png, 05-computer.png
// (the computer's turn over the player's fleet), 06-coins.png (the first sink reward flying to the
// coin counter), 06-sunk.png (a wreck and its revealed ring),
// 07-late.png and 08-result.png. Runs without a display under SDL_VIDEODRIVER=dummy.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/Scenes.h"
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
#include "match/MatchController.h"
#include "match/ShipInGame.h"
#include "match/Square.h"
#include "shell/GameManager.h"

using namespace Kelvast;

namespace {

struct Shots {
    engine::Engine& eng;
    std::string dir;
    void Take(const char* name) {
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

}  // namespace

int main(int argc, char** argv) {
    std::string out = ".";
    uint32_t seed = 5;
    std::string behaviour;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string a = argv[i];
        if (a == "--out") out = argv[i + 1];
        else if (a == "--seed") seed = static_cast<uint32_t>(std::strtoul(argv[i + 1], nullptr, 10));
        else if (a == "--behaviour") behaviour = argv[i + 1];
        else {
            std::fprintf(stderr, "usage: match-shots [--out DIR] [--seed S] [--behaviour NAME]\n");
            return 2;
        }
    }
    std::filesystem::create_directories(out);
    engine::Log::SetEchoLevel(engine::LogLevel::Error);
    std::string why;
    engine::SdlBackendOptions options;
    options.audio = false;
    options.hidden = true;
    auto window = engine::SdlBackend::Create(options, &why);
    if (!window) {
        std::fprintf(stderr, "match-shots: no display (%s); try SDL_VIDEODRIVER=dummy\n", why.c_str());
        return 1;
    }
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
        shots.Take("01-start.png");

        bool aimed = false, missed = false, hit = false, computer = false, sunk = false, late = false, coins = false;
        int sunkBefore = 0;
        const double limit = engine::Time::time() + 3600;
        auto over = [&] { return gm->WinWindow->activeSelf() || gm->LoseWindow->activeSelf(); };
        while (!over() && engine::Time::time() < limit) {
            if (local->PlayingMatch && local->IsMyTurn() && !local->_isAnimatingAttack) {
                Square* target = NextTarget(board);
                if (!target) break;
                const engine::Vec2 w = target->GetWorldPosition();
                const engine::Vec2 at = cam->WorldToScreenPoint({w.x, w.y, 0});
                engine::Input::PushPointerDown(0, at);
                eng.Step(1.f / 60);
                engine::Input::PushPointerUp(0, at);
                eng.Step(1.f / 60);
                if (!aimed) {
                    eng.StepSeconds(0.3f, 1.f / 60);
                    shots.Take("02-aiming.png");
                    aimed = true;
                }
                const bool landed = eng.StepUntil([&] { return target->isRevealed || !local->IsMyTurn(); }, 10.f, 1.f / 60);
                if (landed && target->isRevealed && !coins && board.GetSunkShips() > sunkBefore) {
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
