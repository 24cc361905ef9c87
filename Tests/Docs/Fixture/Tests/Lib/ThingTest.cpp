#include "Lib/CThing.h"
