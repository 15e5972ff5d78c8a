#include "RotaryKnob.h"
