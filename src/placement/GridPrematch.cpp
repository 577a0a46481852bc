#include "placement/GridPrematch.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "placement/SquarePrematch.h"

namespace Kelvast {

using engine::Vec2Int;

engine::Template GridPrematch::DefaultSquareTemplate() const {
    return [](engine::GameObject* parent) {
        engine::GameObject* g = engine::World::Get().Create("SquarePrematch", parent);
        g->AddComponent<SquarePrematch>();
        return g;
    };
}

std::vector<ShipData> GridPrematch::GetRandomPlacements(const std::vector<ShipData>& shipDatas) {
    ClearOccupied();
    std::vector<ShipData> result;
    result.reserve(shipDatas.size());
    for (const ShipData& wanted : shipDatas) {
        ShipData placed = GetRandomValidPlacement(wanted.size_);
        if (placed.originSquare_.x < 0 || placed.originSquare_.y < 0) return {};
        SetOccupiedSquares(GetOccupiedCoordinatesByShipData(placed, true), false, true);
        result.push_back(placed);
    }
    return result;
}

ShipData GridPrematch::GetRandomValidPlacement(int shipSize) {
    for (int attempt = 0; attempt < MAX_DRAWS; ++attempt) {
        auto direction = static_cast<ShipDirection>(engine::Random::Range(0, 4));
        int x = engine::Random::Range(0, GRID_SIZE);
        int y = engine::Random::Range(0, GRID_SIZE);
        if (CanPlaceShip({x, y}, direction, shipSize)) return ShipData(shipSize, {x, y}, direction);
    }
    return ShipData(shipSize, {-1, -1}, ShipDirection::DOWNWARDS);
}

bool GridPrematch::CanPlaceShip(Vec2Int origin, ShipDirection direction, int size) {
    const Vec2Int step = DirectionStep(direction);
    for (int i = 0; i < size; ++i) {
        Vec2Int c = origin + step * i;
        if (!IsInsideGrid(c)) return false;
        ISquare* s = SquareAt(c);
        if (!s || s->IsOcupied()) return false;
    }
    return true;
}

std::vector<ShipData> GridPrematch::GetRandomFullFleet(const std::vector<ShipData>& shipDatas) {
    for (int attempt = 0; attempt < MAX_ATTEMPTS; ++attempt) {
        std::vector<ShipData> fleet = GetRandomPlacements(shipDatas);
        if (!fleet.empty() || shipDatas.empty()) return fleet;
    }
    engine::Log::Error("[GridPrematch.GetRandomFullFleet] ERROR: no legal layout found for the fleet");
    return {};
}

}  // namespace Kelvast
