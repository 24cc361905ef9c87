#pragma once
#include "highTable.h"
