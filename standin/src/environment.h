#pragma once

#include <string>

// The variable's value; empty when it is unset.
std::string environment_variable(const char* name);
