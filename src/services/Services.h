#pragma once
// The outside-service stand-ins as a whole: where they keep their files, and stopping all their
// threads (at exit, and in tests between cases).
#include <string>

namespace Orvanta::Services {

// Journals, the messaging token and the kept remote values live here; the kept values become active.
void SetDataDirectory(const std::string& dir);
// Cancels every answer in flight, stops and joins every thread, writes the journals out.
void ShutdownAll();
// ShutdownAll, and forget every state (tests).
void ResetAll();

}  // namespace Orvanta::Services
