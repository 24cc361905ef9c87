#pragma once
#include "Low/CLow.h"
#include "Middle/CMiddle.h"
