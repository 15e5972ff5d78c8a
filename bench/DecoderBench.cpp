// Decoder comparison benchmarks.
#include <benchmark/benchmark.h>
