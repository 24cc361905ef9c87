#pragma once
#include "Top/CTop.h"
#include <cstdio>
#include <Middle/CMiddle.h>
