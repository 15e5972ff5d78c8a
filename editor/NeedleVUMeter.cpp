#include "NeedleVUMeter.h"
