#include "ArcKnob.h"
