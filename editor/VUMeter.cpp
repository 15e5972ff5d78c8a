#include "VUMeter.h"
