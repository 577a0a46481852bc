#pragma once
// Moved to data/MatchServices.h; this path stays while branches in flight still include it.
#include "data/MatchServices.h"
