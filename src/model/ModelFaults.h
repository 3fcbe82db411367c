#pragma once

#include <string>
#include <vector>

namespace hf {

struct ShipModel;

// What makes a model that was read unfit to be shown or edited, one line per object at fault
// (its first fault), naming the object by index and name: "object 2 'hull': polygon 17 uses
// vertex 40, the object has 12", "object 0 'root': its matrix holds a value that is not a
// number". Deleted objects are not looked at. Empty for a sound model.
std::vector<std::string> ModelFaults(const ShipModel &model);

} // namespace hf
