#pragma once
// Moved to data/ShipData.h; this path stays while branches in flight still include it.
#include "data/ShipData.h"
