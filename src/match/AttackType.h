#pragma once
// Moved to data/AttackType.h; this path stays while branches in flight still include it.
#include "data/AttackType.h"
