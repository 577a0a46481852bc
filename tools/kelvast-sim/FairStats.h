#pragma once
// kelvast-sim --fair-stats N [--seed S] [--threads T] [--deadline MS] [--fresh] [--json]: shots the fair opponent needs to sink N
// random fleets, and the time of one decision.
namespace sim {
int RunFairStats(int argc, char** argv);
}
