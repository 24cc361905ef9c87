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

// Gives the instance's parameter of that full name the definition at
// sharedPath, where no process defined it (the instance's global parameters
// are bound by the host layer); false when the shared tree has none.
bool defineInstanceParam(zul::CAudioWrapper& instance, const std::string& name, const std::string& sharedPath);
