// The text of a coordinate in the files the writers make.
#pragma once

#include <string>

namespace writers {

// The shortest text that reads back to the same double, with a point
// whatever the locale; zero, negative zero too, is written as 0.
std::string NumberText(double x);

}  // namespace writers
