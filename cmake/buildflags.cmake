# SPDX-License-Identifier: GPL-3.0-or-later
# The distribution's hardening flags, as Debian builds its packages: dpkg-buildflags with
# every hardening feature (stack protector, _FORTIFY_SOURCE, format checks, RELRO and
# -z now). The build type keeps its own optimisation and debug information. Off in the
# sanitizer build and without optimisation (_FORTIFY_SOURCE needs it).
find_program(DPKG_BUILDFLAGS dpkg-buildflags)
if(DPKG_BUILDFLAGS AND NOT VELDIM_SANITIZE AND CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo|MinSizeRel)$")
  set(default ON)
else()
  set(default OFF)
endif()
option(VELDIM_DISTRO_FLAGS "Build with the hardening flags of dpkg-buildflags" ${default})
if(VELDIM_DISTRO_FLAGS)
  if(NOT DPKG_BUILDFLAGS)
    message(FATAL_ERROR "VELDIM_DISTRO_FLAGS needs dpkg-buildflags (Debian: dpkg-dev)")
  endif()
  foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                            ${DPKG_BUILDFLAGS} --get ${kind}
                    OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "dpkg-buildflags --get ${kind} failed")
    endif()
    separate_arguments(flags UNIX_COMMAND "${flags}")
    # -O and -g are the build type's; a file-prefix map would change __FILE__, by which
    # the tests find their data.
    list(FILTER flags EXCLUDE REGEX "^-(O|g|ffile-prefix-map=|fdebug-prefix-map=)")
    if(kind STREQUAL LDFLAGS)
      add_link_options(${flags})
    else()
      add_compile_options(${flags})
    endif()
    set(VELDIM_DISTRO_${kind} "${flags}")
  endforeach()
  message(STATUS "dpkg-buildflags: ${VELDIM_DISTRO_CPPFLAGS} ${VELDIM_DISTRO_CXXFLAGS} ${VELDIM_DISTRO_LDFLAGS}")
endif()
