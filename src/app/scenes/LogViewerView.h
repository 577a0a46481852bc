#pragma once
// The on-screen log viewer's look: a "LOG" button in the top-left corner that shows and hides a dark
// panel with the five pages (errors, assertions, warnings, information, exceptions), a button per page
// and a clear button. Kept across scene loads, above everything.
namespace engine {
class World;
}
namespace Orvanta {
class Debugger;
}

Orvanta::Debugger* InstallLogViewer(engine::World& world);
