#pragma once
#include "Low/CLow.h"
#include "High/CHigh.h"
