#pragma once
// Registers every scene builder of the game with the engine's scene manager (by name).
void RegisterScenes();
