// KELVANE_API marks what the library exports.
//
// The library is built with hidden symbols by default, so that a shared libkelvane exports
// its interface and nothing of its internals. Every public class and every public free
// function carries the mark, which is all a new public header needs:
//
//   class KELVANE_API TKSomething { ... };
//   KELVANE_API int SaveSomething(const TKelvane& workbook, const std::string& fileName);
//
// Inline functions, templates, enumerations and constants need no mark. Declarations in
// private headers (those not installed) stay unmarked and so stay inside the library.
//
// On ELF and Mach-O the mark makes a symbol visible. On Windows it exports while the DLL
// is built (KELVANE_BUILDING_SHARED) and imports in programs using it (KELVANE_SHARED);
// the build sets both as needed, a static library needs neither.
#pragma once

#if defined(_WIN32) || defined(__CYGWIN__)
#if defined(KELVANE_BUILDING_SHARED)
#define KELVANE_API __declspec(dllexport)
#elif defined(KELVANE_SHARED)
#define KELVANE_API __declspec(dllimport)
#else
#define KELVANE_API
#endif
#elif defined(__GNUC__) || defined(__clang__)
#define KELVANE_API __attribute__((visibility("default")))
#else
#define KELVANE_API
#endif
