/*
 * Builds a new engine and placement scene for each test, runs two frames, then picks up the panel,
 * its board and the game manager as raw pointers into that world. The pointer helpers turn a
 * square into a screen point through the main camera, push an input event and step a frame after
 * each one. DataAccess and MatchServices live outside the engine, so they are reset both before
 * and after a test.
 */
#pragma once
// The placement scene headless: the engine with in-memory preferences and a fixed seed, and helpers
// that press, drag and release the pointer over the board's squares and ships.
#include <gtest/gtest.h>

#include <memory>

#include "app/scenes/PlacementScene.h"
#include "data/DataAccess.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/ui/Camera.h"
#include "data/MatchServices.h"
#include "placement/GridPrematch.h"
#include "placement/PreMatchPanel.h"
#include "placement/ShipPrematch.h"
#include "shell/GameManager.h"

namespace pt {

class PlacementWorld : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetEchoLevel(engine::LogLevel::Error);
        engine::EngineConfig config;
        config.inMemoryPrefs = true;
        config.seed = 77;
        eng = std::make_unique<engine::Engine>(config);
        eng->renderEnabled = false;
        Kelvast::DataAccess::ResetRunState();
        Kelvast::MatchServices::ResetToDefaults();
        BuildPlacementScene(eng->world());
        Step();
        Step();
        // board stays null when there is no panel instance; ScreenOfSquare, Drag and ShipAt need
        // it set.
        panel = Kelvast::PreMatchPanel::Instance();
        board = panel ? panel->_GridPrematch.Get() : nullptr;
        gm = Kelvast::GameManager::Instance();
    }
    void TearDown() override {
        // The world goes before the resets, so nothing its objects do while being destroyed can
        // leave run state behind. panel, board and gm dangle from here on.
        eng.reset();
        Kelvast::DataAccess::ResetRunState();
        Kelvast::MatchServices::ResetToDefaults();
    }

    void Step(float dt = 1.f / 30) { eng->Step(dt); }
    engine::Vec2 ScreenOf(engine::Vec3 world) const { return engine::Camera::main()->WorldToScreenPoint(world); }
    engine::Vec2 ScreenOfSquare(engine::Vec2Int c) {
        engine::Vec2 w = board->SquareAt(c)->GetWorldPosition();
        return ScreenOf({w.x, w.y, 0});
    }
    // A press on the ship's origin square, moved to the target square in a few steps, and released.
    void Drag(Kelvast::ShipPrematch* ship, engine::Vec2Int to) {
        engine::Vec2 from = ScreenOfSquare(ship->_ShipData.originSquare_);
        engine::Vec2 target = ScreenOfSquare(to);
        engine::Input::PushPointerDown(0, from);
        Step();
        for (int i = 1; i <= 4; ++i) {
            // With from.x = 100 and target.x = 180 the moves land on 120, 140, 160 and 180, a
            // frame each.
            engine::Input::PushPointerMove(0, from + (target - from) * (static_cast<float>(i) / 4.f));
            Step();
        }
        engine::Input::PushPointerUp(0, target);
        Step();
    }
    void Tap(engine::Vec2 at) {
        engine::Input::PushPointerDown(0, at);
        Step();
        engine::Input::PushPointerUp(0, at);
        Step();
    }
    Kelvast::ShipPrematch* ShipAt(size_t i) { return board->_allShipsList[i].Get(); }

    std::unique_ptr<engine::Engine> eng;
    Kelvast::PreMatchPanel* panel = nullptr;
    Kelvast::GridPrematch* board = nullptr;
    Kelvast::GameManager* gm = nullptr;
};

}  // namespace pt
