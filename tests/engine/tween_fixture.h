/*
 * Gives each test a clock reset to its start and a world of its own, then drops leftover tweens
 * and puts the time scale back to 1 afterwards.
 */
#pragma once
// A world with the tween update installed, stepped frame by frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Time.h"
#include "engine/World.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenManager.h"

class TweenFixture : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Time::Reset();
        engine::TweenManager::Install(world);
    }
    void TearDown() override {
        // The world still exists here, because members are destroyed after TearDown returns.
        engine::TweenManager::Get().Clear();
        engine::Time::SetTimeScale(1);
    }
    void Step(float dt = 0.1f, int frames = 1) {
        for (int i = 0; i < frames; ++i) world.Frame(dt);
    }
    engine::GameObject* Make(const char* name = "g") { return world.Create(name); }

    engine::World world;
    std::vector<std::string> events;
};
