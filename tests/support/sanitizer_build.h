// Which sanitizer a test program is built with: GCC says so with __SANITIZE_ADDRESS__ and
// __SANITIZE_THREAD__, clang through __has_feature.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define OMBRIX_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define OMBRIX_ADDRESS_SANITIZER 1
#endif
#endif

#if defined(__SANITIZE_THREAD__)
#define OMBRIX_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define OMBRIX_THREAD_SANITIZER 1
#endif
#endif
