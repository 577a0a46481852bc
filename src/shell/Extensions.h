#pragma once
// Moved to data/Extensions.h; this path stays while branches in flight still include it.
#include "data/Extensions.h"
