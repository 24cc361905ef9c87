#include "Low/CLow.h"
#include "Middle/CMiddle.h"
#include "LowTestSupport.h"
