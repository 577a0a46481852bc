#pragma once
// More advertising demonstrations, each a scene of its own:
//   "AdsDemo/Native"            a native house advert drawn by the game's own card (native ads in use)
//   "AdsDemo/CollapsiblePopup"  a collapsible banner from the schedule (first game) and a popup laid
//                               out above it; the popup goes back to its normal place when the banner
//                               is replaced by a normal one after its time (5 s here)
namespace engine {
class World;
class GameObject;
}

void RegisterAdsFeatureScenes();
// The native-ad slot on a parent, its centre at (x, y) from the parent's centre, 960 x 420; its card
// shows only while a native ad is loaded.
engine::GameObject* BuildNativeAdCard(engine::World& world, engine::GameObject* parent, float x, float y);
