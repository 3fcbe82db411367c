# Runs the sample maker into a fresh folder and fails unless every sample ship it writes has
# its backup beside it, byte for byte, so the editor's first run opens on the ship itself.
# Run as: cmake -DTOOL=<make_sample_ship> -DOUT=<folder> -P CheckSampleBackup.cmake
file(REMOVE_RECURSE "${OUT}")
execute_process(COMMAND "${TOOL}" "${OUT}" RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "make_sample_ship failed: ${result}")
endif()
foreach(name sample.peo sample_1026.peo)
    if(NOT EXISTS "${OUT}/${name}" OR NOT EXISTS "${OUT}/Backup of ${name}")
        message(FATAL_ERROR "${name} or its backup \"Backup of ${name}\" is missing")
    endif()
    execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${OUT}/${name}"
                            "${OUT}/Backup of ${name}" RESULT_VARIABLE differs)
    if(NOT differs EQUAL 0)
        message(FATAL_ERROR "\"Backup of ${name}\" differs from ${name}")
    endif()
endforeach()
file(REMOVE_RECURSE "${OUT}")
