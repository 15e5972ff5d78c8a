#include "Mpg123AudioFormat.h"
