// tests/windows/mkdtemp.h: mkdtemp, for the tests of tests/ that make their directory with it.
//
// The C library of Windows has no mkdtemp; the layer's tests that work on
// real files (the RealFiles fixture) make their directory with it, and get
// this one, built on CreateDirectoryA, as do the Windows tests' own
// (makeTemporaryDirectory).
#pragma once

#ifdef __cplusplus
extern "C"
#endif
    char*
    mkdtemp(char* pattern);
