// Marks a function as compiled for processors with AVX2.  Such functions are reached only through
// the routine table of a record whose processor class gets the AVX2 routines, and each keeps the
// results of its plain counterpart exactly.  They live in their own files, in unnamed namespaces
// apart from the one routine a file exports, so that no inline function compiled for AVX2 can be
// shared with code that runs on other processors.
#pragma once

#define RASTRUM_AVX2 __attribute__((target("avx2")))
