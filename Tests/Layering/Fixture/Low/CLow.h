#pragma once
#include "High/CHigh.h"
