# SDL's configure answers, for Debian's Emscripten 3.1.6: scripts/web loads
# this file as CMake's initial cache (emcmake cmake -C web/sdl-checks.cmake).
#
# Configuring SDL asks the compiler some 160 questions (does the C library
# have strlcpy, does the compiler take -Wshadow, ...), each a small program
# compiled and linked by emcc, about two seconds apiece on a two-core machine:
# six minutes of a first build of the page, for answers that depend only on
# the toolchain. They are written here instead, and SDL's checks, which skip a
# question whose variable is already in the cache, take them as given. A
# question not answered here (another SDL, other options) is still asked.
#
# Taken from the CMakeCache.txt of a build configured without this file:
#   grep -E '^(HAVE_|LIBC_IS_GLIBC|STDC_HEADERS)' build/web-build/CMakeCache.txt
# web/CMakeLists.txt drops them again, before SDL is configured, when the
# Emscripten at hand is another version, so that its own answers are found.
# The whole file is read once, on the first configure: later configures keep
# what the cache holds by then.
if(NOT DEFINED CACHE{VOLTRANE_SDL_CHECKS_FROM})
    set(VOLTRANE_SDL_CHECKS_FROM 3.1.6 CACHE INTERNAL
        "the Emscripten whose answers web/sdl-checks.cmake gave (or \"dropped\")")
    set(yes
        HAVE_ABS HAVE_ACOS HAVE_ACOSF HAVE_ALLOCA1 HAVE_ALLOCA2 HAVE_ALLOCA_H HAVE_ASIN
        HAVE_ASINF HAVE_ATAN HAVE_ATAN2 HAVE_ATAN2F HAVE_ATANF HAVE_ATOF HAVE_ATOI HAVE_BCOPY
        HAVE_BSEARCH HAVE_BUILTIN_ICONV HAVE_CALLOC HAVE_CEIL HAVE_CEILF HAVE_COPYSIGN
        HAVE_COPYSIGNF HAVE_COS HAVE_COSF HAVE_CTYPE_H HAVE_DLOPEN_IN_LIBC HAVE_EXP HAVE_EXPF
        HAVE_FABS HAVE_FABSF HAVE_FLOAT_H HAVE_FLOOR HAVE_FLOORF HAVE_FMOD HAVE_FMODF
        HAVE_FOPEN64 HAVE_FREE HAVE_FSEEKO HAVE_FSEEKO64 HAVE_GCC_ATOMICS HAVE_GCC_FVISIBILITY
        HAVE_GCC_NO_STRICT_ALIASING HAVE_GCC_WALL HAVE_GCC_WDECLARATION_AFTER_STATEMENT
        HAVE_GCC_WSHADOW HAVE_GETAUXVAL HAVE_GETENV HAVE_ICONV_H HAVE_INDEX HAVE_INTTYPES_H
        HAVE_LIBM HAVE_LIMITS_H HAVE_LOG HAVE_LOG10 HAVE_LOG10F HAVE_LOGF HAVE_LROUND
        HAVE_LROUNDF HAVE_MALLOC HAVE_MALLOC_H HAVE_MATH_H HAVE_MEMCMP HAVE_MEMCPY HAVE_MEMMOVE
        HAVE_MEMORY_H HAVE_MEMSET HAVE_MPROTECT HAVE_M_PI HAVE_NANOSLEEP HAVE_O_CLOEXEC
        HAVE_POLL HAVE_POW HAVE_POWF HAVE_PUTENV HAVE_QSORT HAVE_REALLOC HAVE_RINDEX HAVE_ROUND
        HAVE_ROUNDF HAVE_SA_SIGACTION HAVE_SCALBN HAVE_SCALBNF HAVE_SETENV HAVE_SETJMP
        HAVE_SIGACTION HAVE_SIGNAL_H HAVE_SIN HAVE_SINF HAVE_SQRT HAVE_SQRTF HAVE_SSCANF
        HAVE_STDARG_H HAVE_STDDEF_H HAVE_STDINT_H HAVE_STDIO_H HAVE_STDLIB_H HAVE_STRCASECMP
        HAVE_STRCASESTR HAVE_STRCHR HAVE_STRCMP HAVE_STRINGS_H HAVE_STRING_H HAVE_STRLCAT
        HAVE_STRLCPY HAVE_STRLEN HAVE_STRNCASECMP HAVE_STRNCMP HAVE_STRRCHR HAVE_STRSTR
        HAVE_STRTOD HAVE_STRTOK_R HAVE_STRTOL HAVE_STRTOLL HAVE_STRTOUL HAVE_STRTOULL
        HAVE_SYSCONF HAVE_SYS_TYPES_H HAVE_TAN HAVE_TANF HAVE_TRUNC HAVE_TRUNCF HAVE_UNSETENV
        HAVE_VSNPRINTF HAVE_VSSCANF HAVE_WCHAR_H HAVE_WCSCASECMP HAVE_WCSCMP HAVE_WCSDUP
        HAVE_WCSLEN HAVE_WCSNCASECMP HAVE_WCSNCMP HAVE_WCSSTR HAVE__EXIT STDC_HEADERS
    )
    set(no
        HAVE_ALLOCA3 HAVE_ELF_AUX_INFO HAVE_GCC_PREFERRED_STACK_BOUNDARY HAVE_ITOA
        HAVE_LIBICONV HAVE_LIBSAMPLERATE_H HAVE_LINUX_INPUT_H HAVE_NO_UNDEFINED
        HAVE_SYSCTLBYNAME HAVE_WCSLCAT HAVE_WCSLCPY HAVE__I64TOA HAVE__LTOA HAVE__STRICMP
        HAVE__STRLWR HAVE__STRNICMP HAVE__STRREV HAVE__STRUPR HAVE__UI64TOA HAVE__UITOA
        HAVE__ULTOA HAVE__WCSDUP HAVE__WCSICMP HAVE__WCSNICMP LIBC_IS_GLIBC
    )
    foreach(check IN LISTS yes)
        set(${check} 1 CACHE INTERNAL "answered by web/sdl-checks.cmake")
    endforeach()
    foreach(check IN LISTS no)
        set(${check} "" CACHE INTERNAL "answered by web/sdl-checks.cmake")
    endforeach()
    set(VOLTRANE_SDL_CHECKS "${yes};${no}" CACHE INTERNAL "the checks web/sdl-checks.cmake answers")
endif()
