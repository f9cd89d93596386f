# SPDX-License-Identifier: MIT
# The usual hardening of programs that ship: fortified C library calls, stack protector, PIE,
# full RELRO with immediate binding, control-flow protection where the compiler has it, and no
# RPATH.
include(CheckCXXCompilerFlag)
include(CheckPIESupported)

# _FORTIFY_SOURCE needs the optimiser; level 3 needs GCC 12 or clang 9.
if((CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12)
   OR (CMAKE_CXX_COMPILER_ID MATCHES "Clang" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 9))
    set(pacsat_fortify_level 3)
else()
    set(pacsat_fortify_level 2)
endif()
add_compile_options("$<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=${pacsat_fortify_level}>")
add_compile_options(-fstack-protector-strong)
check_cxx_compiler_flag(-fcf-protection pacsat_has_cf_protection)
if(pacsat_has_cf_protection)
    add_compile_options(-fcf-protection)
endif()

check_pie_supported(LANGUAGES CXX)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
add_link_options(-Wl,-z,relro,-z,now)
set(CMAKE_SKIP_INSTALL_RPATH ON)
set(CMAKE_SKIP_BUILD_RPATH ON)
