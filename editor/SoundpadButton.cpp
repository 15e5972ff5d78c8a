#include "SoundpadButton.h"
