# Runs programs with a temporary folder of their own (TMPDIR) and fails when one fails or
# leaves anything in that folder: tests and fuzz targets clean up after themselves.
# Run as: cmake -DRUNS=<program>[|<program>...] -DTMP=<folder>
#         [-DCORPUS=<folder>: each program gets the files of CORPUS/<its name> as arguments]
#         [-DEACH_TEST=<GoogleTest filter>: each test of the filter runs in a process of its own]
#         -P CheckLeavesNothing.cmake
set(failures "")

# check(WHAT ARGS...): one run of a program; a failure or a leftover is noted under WHAT.
function(check what)
    file(REMOVE_RECURSE "${TMP}")
    file(MAKE_DIRECTORY "${TMP}")
    execute_process(COMMAND "${CMAKE_COMMAND}" -E env "TMPDIR=${TMP}" ${ARGN}
        RESULT_VARIABLE result OUTPUT_QUIET ERROR_QUIET)
    file(GLOB left LIST_DIRECTORIES true "${TMP}/*" "${TMP}/.*")
    file(REMOVE_RECURSE "${TMP}")
    if(NOT result EQUAL 0)
        list(APPEND failures "${what} failed: ${result}")
    endif()
    if(left)
        string(REPLACE "${TMP}/" "" left "${left}")
        string(REPLACE ";" ", " left "${left}")
        list(APPEND failures "${what} left behind in its temporary folder: ${left}")
    endif()
    set(failures "${failures}" PARENT_SCOPE)
endfunction()

string(REPLACE "|" ";" runs "${RUNS}")
foreach(run ${runs})
    get_filename_component(name "${run}" NAME_WE)
    if(DEFINED EACH_TEST)
        execute_process(COMMAND "${run}" --gtest_list_tests "--gtest_filter=${EACH_TEST}"
            OUTPUT_VARIABLE listed RESULT_VARIABLE result)
        string(REGEX REPLACE "\n$" "" listed "${listed}")
        string(REPLACE "\n" ";" lines "${listed}")
        set(suite "")
        foreach(line ${lines})
            if(line MATCHES "^([^ ].*)\\.$")
                set(suite "${CMAKE_MATCH_1}")
            elseif(line MATCHES "^  ([^ ]+)")
                check("${suite}.${CMAKE_MATCH_1}" "${run}" "--gtest_filter=${suite}.${CMAKE_MATCH_1}")
            endif()
        endforeach()
    else()
        if(DEFINED CORPUS)
            # Without inputs a libFuzzer build of the target would fuzz on without end.
            file(GLOB inputs LIST_DIRECTORIES false "${CORPUS}/${name}/*")
            if(NOT inputs)
                list(APPEND failures "${name} has no seeds in ${CORPUS}/${name}")
                continue()
            endif()
            check("${name}" "${run}" ${inputs})
        else()
            check("${name}" "${run}")
        endif()
    endif()
endforeach()
if(failures)
    string(REPLACE ";" "\n" failures "${failures}")
    message(FATAL_ERROR "${failures}")
endif()
