# SPDX-License-Identifier: MIT
# Installation and the Debian package (CPack DEB): the programs, their man pages gzip'd, the
# copyright file, the changelog made from CHANGELOG.md, and the sample logs with their
# descriptions. Two builds of one commit give the same package byte for byte: every time
# stamp is SOURCE_DATE_EPOCH, from the environment or else the last commit's time.
include(GNUInstallDirs)

set(PACSAT_MAINTAINER "The pacsat-logtools developers <developers@pacsat-logtools.org>"
    CACHE STRING "Maintainer field of the package and of its changelog")

if(DEFINED ENV{SOURCE_DATE_EPOCH})
    set(PACSAT_SOURCE_DATE_EPOCH $ENV{SOURCE_DATE_EPOCH})
else()
    execute_process(COMMAND git log -1 --format=%ct
                    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                    OUTPUT_VARIABLE PACSAT_SOURCE_DATE_EPOCH
                    OUTPUT_STRIP_TRAILING_WHITESPACE
                    RESULT_VARIABLE git_status ERROR_QUIET)
    if(NOT git_status EQUAL 0 OR PACSAT_SOURCE_DATE_EPOCH STREQUAL "")
        file(TIMESTAMP ${PROJECT_SOURCE_DIR}/CHANGELOG.md PACSAT_SOURCE_DATE_EPOCH "%s" UTC)
    endif()
endif()

# The man pages name the release they describe; they must name this one.
foreach(program castview sessview washview pacsat-logmaker)
    file(STRINGS ${PROJECT_SOURCE_DIR}/man/${program}.1 title REGEX "^\\.TH ")
    if(NOT title MATCHES "pacsat-logtools ${PROJECT_VERSION}\"")
        message(FATAL_ERROR "man/${program}.1 does not name version ${PROJECT_VERSION}")
    endif()
endforeach()

find_program(PACSAT_GZIP gzip REQUIRED)
set(package_files ${PROJECT_BINARY_DIR}/package)
set(compressed "")
foreach(page castview.1 sessview.1 washview.1 pacsat-logmaker.1)
    add_custom_command(OUTPUT ${package_files}/${page}.gz
                       COMMAND ${CMAKE_COMMAND} -E make_directory ${package_files}
                       COMMAND ${PACSAT_GZIP} -9n -c ${PROJECT_SOURCE_DIR}/man/${page}
                               > ${package_files}/${page}.gz
                       DEPENDS ${PROJECT_SOURCE_DIR}/man/${page}
                       VERBATIM)
    list(APPEND compressed ${package_files}/${page}.gz)
endforeach()
add_custom_command(OUTPUT ${package_files}/changelog.gz
                   COMMAND ${CMAKE_COMMAND} -DCHANGELOG=${PROJECT_SOURCE_DIR}/CHANGELOG.md
                           -DPACKAGE=${PROJECT_NAME} "-DMAINTAINER=${PACSAT_MAINTAINER}"
                           -DOUTPUT=${package_files}/changelog
                           -P ${PROJECT_SOURCE_DIR}/packaging/debian_changelog.cmake
                   COMMAND ${PACSAT_GZIP} -9nf ${package_files}/changelog
                   DEPENDS ${PROJECT_SOURCE_DIR}/CHANGELOG.md
                           ${PROJECT_SOURCE_DIR}/packaging/debian_changelog.cmake
                   VERBATIM)
add_custom_target(package_files ALL DEPENDS ${compressed} ${package_files}/changelog.gz)

install(TARGETS castview sessview washview logmaker RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# Shell completion where the distributions look for it: bash loads a command's file by the
# command's name, zsh one function file for the three.
foreach(program castview sessview washview)
    install(FILES ${PROJECT_SOURCE_DIR}/packaging/completion/pacsat-logtools.bash
            DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/bash-completion/completions
            RENAME ${program})
endforeach()
# zsh looks for a package's functions in /usr/share/zsh/vendor-completions, and under any other
# prefix (/usr/local, a home folder) in share/zsh/site-functions: chosen by the prefix of the
# install itself, which cmake --install --prefix may set after the build.
install(CODE "
    if(CMAKE_INSTALL_PREFIX MATCHES \"(^|/)usr/?$\")
        set(zsh_functions vendor-completions)
    else()
        set(zsh_functions site-functions)
    endif()
    file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATAROOTDIR}/zsh/\${zsh_functions}\"
         TYPE FILE FILES \"${PROJECT_SOURCE_DIR}/packaging/completion/_pacsat-logtools\")")
install(FILES ${compressed} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
set(doc_dir ${CMAKE_INSTALL_DATAROOTDIR}/doc/${PROJECT_NAME})
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright ${package_files}/changelog.gz
        DESTINATION ${doc_dir})
install(FILES ${PROJECT_SOURCE_DIR}/examples/seu-sample.log
              ${PROJECT_SOURCE_DIR}/examples/seu-sample.txt
              ${PROJECT_SOURCE_DIR}/examples/broadcast-sample.log
              ${PROJECT_SOURCE_DIR}/examples/broadcast-sample.txt
              ${PROJECT_SOURCE_DIR}/examples/activity-sample.log
              ${PROJECT_SOURCE_DIR}/examples/activity-sample.txt
        DESTINATION ${doc_dir}/examples)

set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "report programs for the logs of a PACSAT satellite")
# The long description, wrapped under 80 columns as the package's control file shows it.
set(CPACK_PACKAGE_DESCRIPTION
    "The file server of a PACSAT store-and-forward satellite keeps binary logs.\n\
castview reports the broadcast counters of a broadcast log and appends their\n\
totals to a spreadsheet file, sessview reports the FTL0 file-server activity of\n\
an activity log with a callsign filter, and washview reports the memory upsets\n\
of an SEU log. Each gives a fixed-format text report, or JSON Lines or CSV\n\
records of every field.")
set(CPACK_PACKAGE_CONTACT ${PACSAT_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${PACSAT_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION "hamradio")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The library dependencies come from dpkg-shlibdeps (package dpkg-dev) where it is installed.
find_program(PACSAT_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(PACSAT_DPKG_SHLIBDEPS)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6 (>= 2.34)")
endif()
# The decompressors of compressed logs are loaded when a log of their format comes: without
# one, the programs name the format with a hint.
get_property(read_formats GLOBAL PROPERTY PACSAT_READ_FORMATS)
set(recommended "")
foreach(format_package gzip:zlib1g xz:liblzma5 zstd:libzstd1 bzip2:libbz2-1.0)
    string(REPLACE ":" ";" pair ${format_package})
    list(GET pair 0 format)
    list(GET pair 1 library_package)
    if(read_formats MATCHES "${format}")
        list(APPEND recommended ${library_package})
    endif()
endforeach()
list(JOIN recommended ", " CPACK_DEBIAN_PACKAGE_RECOMMENDS)
set(CPACK_STRIP_FILES ON)
# Read by cpack when it runs: sets its SOURCE_DATE_EPOCH and a umask-free file mode.
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/package/cpack_options.cmake)
file(WRITE ${CPACK_PROJECT_CONFIG_FILE}
     "set(ENV{SOURCE_DATE_EPOCH} ${PACSAT_SOURCE_DATE_EPOCH})\n")
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)
