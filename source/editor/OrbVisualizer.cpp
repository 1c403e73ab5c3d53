#include "OrbVisualizer.h"
