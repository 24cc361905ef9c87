#include <vector>
#include <Low/CLow.h>
#include <High/CHigh.h>
