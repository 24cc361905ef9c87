#pragma once
#include "Low/CLow.h"
