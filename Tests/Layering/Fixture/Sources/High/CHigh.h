#pragma once
#include "Middle/CMiddle.h"
