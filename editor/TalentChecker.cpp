#include "TalentChecker.h"
