#pragma once

#include <string>
#include <vector>

namespace zul {
class CAudioWrapper;
}

// Writes parameter values of an instance as its editor would: by full name,
// group and first element; false when the instance has no defined parameter
// of that name.
bool setInstanceParam(zul::CAudioWrapper& instance, const std::string& name, int group,
                      const std::vector<double>& values);
