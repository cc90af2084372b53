#pragma once
// Every allocation of the C++ code in the benchmark program is counted (bench/allocations.cpp
// replaces the global operator new), so that a benchmark can show how many its work makes.
#include <cstdint>

uint64_t allocationCount();
