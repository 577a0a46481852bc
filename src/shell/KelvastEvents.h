#pragma once
// Moved to data/KelvastEvents.h; this path stays while branches in flight still include it.
#include "data/KelvastEvents.h"
