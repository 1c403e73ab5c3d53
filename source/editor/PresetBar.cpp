#include "PresetBar.h"
