# SPDX-License-Identifier: MIT
# cmake -DCHANGELOG=CHANGELOG.md -DPACKAGE=name -DMAINTAINER="Name <address>" -DOUTPUT=file
#       -P debian_changelog.cmake
# Writes the Debian changelog of the package from the project's CHANGELOG.md: one entry per
# "## VERSION (YYYY-MM-DD hh:mm UTC)" heading, one "  * " item per "- " line, continuation
# lines kept.
file(STRINGS ${CHANGELOG} lines ENCODING UTF-8)

# "Www, DD Mmm YYYY hh:mm:00 +0000" of a date and time, the weekday by Zeller's congruence.
function(rfc2822_date year month day time result)
    set(y ${year})
    set(m ${month})
    if(m LESS 3)
        math(EXPR m "${m} + 12")
        math(EXPR y "${y} - 1")
    endif()
    math(EXPR h "(${day} + (13 * (${m} + 1)) / 5 + ${y} + ${y} / 4 - ${y} / 100 + ${y} / 400) % 7")
    set(weekdays Sat Sun Mon Tue Wed Thu Fri)
    list(GET weekdays ${h} weekday)
    set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
    math(EXPR month_index "${month} - 1")
    list(GET months ${month_index} month_name)
    set(${result} "${weekday}, ${day} ${month_name} ${year} ${time}:00 +0000" PARENT_SCOPE)
endfunction()

set(text "")
set(trailer "")
foreach(line IN LISTS lines)
    if(line MATCHES "^## ([0-9.]+) \\(([0-9]+)-([0-9]+)-([0-9]+) ([0-9]+:[0-9]+) UTC\\)$")
        string(APPEND text "${trailer}")
        rfc2822_date(${CMAKE_MATCH_2} ${CMAKE_MATCH_3} ${CMAKE_MATCH_4} ${CMAKE_MATCH_5} date)
        string(APPEND text "${PACKAGE} (${CMAKE_MATCH_1}) unstable; urgency=medium\n\n")
        set(trailer "\n -- ${MAINTAINER}  ${date}\n\n")
        set(in_release TRUE)
    elseif(in_release AND line MATCHES "^- (.*)$")
        string(APPEND text "  * ${CMAKE_MATCH_1}\n")
    elseif(in_release AND line MATCHES "^  +(.*)$")
        string(APPEND text "    ${CMAKE_MATCH_1}\n")
    endif()
endforeach()
string(APPEND text "${trailer}")
string(REGEX REPLACE "\n\n$" "\n" text "${text}")
file(WRITE ${OUTPUT} "${text}")
