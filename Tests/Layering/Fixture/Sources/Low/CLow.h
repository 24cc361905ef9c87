#pragma once
#include "Top/CTop.h"
