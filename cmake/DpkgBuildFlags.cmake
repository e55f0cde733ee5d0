# The hardening of a Debian build, for the binary that goes into the package:
# with VOLTRANE_DPKG_BUILDFLAGS on, the C++ code is compiled and linked with
# what dpkg-buildflags gives when every hardening feature is asked for
# (fortified libc calls, stack protector, format checks, read-only
# relocations, immediate binding, position-independent executable).
#
# Only the optimisation level and the debug information are left out
# (DEB_CXXFLAGS_MAINT_STRIP): they stay the build type's, so a release build
# is optimised the same way whether it is packaged or not.
if(NOT VOLTRANE_DPKG_BUILDFLAGS)
    return()
endif()

find_program(VOLTRANE_DPKG_BUILDFLAGS_PROGRAM dpkg-buildflags)
if(NOT VOLTRANE_DPKG_BUILDFLAGS_PROGRAM)
    message(FATAL_ERROR "VOLTRANE_DPKG_BUILDFLAGS is on but dpkg-buildflags is missing "
                        "(package dpkg-dev; scripts/install-deps installs it)")
endif()

function(voltrane_dpkg_flags out flag)
    # Run from the source folder, so that its -ffile-prefix-map turns the
    # build machine's paths in the binary into relative ones.
    execute_process(
        COMMAND "${CMAKE_COMMAND}" -E env
                DEB_BUILD_MAINT_OPTIONS=hardening=+all
                "DEB_CXXFLAGS_MAINT_STRIP=-g -O2"
                "${VOLTRANE_DPKG_BUILDFLAGS_PROGRAM}" --get ${flag}
        WORKING_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}"
        OUTPUT_VARIABLE value
        OUTPUT_STRIP_TRAILING_WHITESPACE
        RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "dpkg-buildflags --get ${flag} failed: ${status}")
    endif()
    separate_arguments(value UNIX_COMMAND "${value}")
    set(${out} "${value}" PARENT_SCOPE)
endfunction()

voltrane_dpkg_flags(_voltrane_cppflags CPPFLAGS)
voltrane_dpkg_flags(_voltrane_cxxflags CXXFLAGS)
voltrane_dpkg_flags(_voltrane_ldflags LDFLAGS)
foreach(f IN LISTS _voltrane_cppflags _voltrane_cxxflags)
    add_compile_options("$<$<COMPILE_LANGUAGE:CXX>:${f}>")
endforeach()
add_link_options(${_voltrane_ldflags})
list(JOIN _voltrane_cppflags " " _cpp)
list(JOIN _voltrane_cxxflags " " _cxx)
list(JOIN _voltrane_ldflags " " _ld)
message(STATUS "dpkg-buildflags: compile ${_cpp} ${_cxx}; link ${_ld}")
