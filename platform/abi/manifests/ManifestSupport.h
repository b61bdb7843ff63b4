// Shared by the manifests: each manifest lists every function and variable of
// one platform header that a module can link against, one entry function per
// declaration, each referring to exactly one import. gen_abi_tables.py compiles
// a manifest with GCC and with clang in MSVC mode and pairs the two imports of
// each entry: GCC's decorated name with MSVC's.
#pragma once

#include <stddef.h>

#define SDK_ENTRY_NAME2(line) sdk_entry_##line
#define SDK_ENTRY_NAME(line) SDK_ENTRY_NAME2(line)
#define SDK_ENTRY extern "C" void SDK_ENTRY_NAME(__LINE__)()
#define SDK_DATA_ENTRY extern "C" void* SDK_ENTRY_NAME(__LINE__)()
#define SDK_ALWAYS_INLINE inline __attribute__((always_inline))

// Placement without <new>: an MSVC-mode build here has no C++ standard library.
struct SdkManifestPlace {};
inline void* operator new(size_t, SdkManifestPlace, void* where) noexcept { return where; }
inline void operator delete(void*, SdkManifestPlace, void*) noexcept {}

// The manifests' objects are never linked; the storage only gives the calls a
// `this`.
extern "C" char sdk_manifest_storage[256];
