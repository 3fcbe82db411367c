# Runs the three sample makers into a fresh folder, as run.sh does, and fails unless the HOD
# export of the sample ship gave sample.hod (and left no kav_osprey.hod behind).
# Run as: cmake -DSHIP=<make_sample_ship> -DTEXTURES=<make_sample_textures>
#               -DHOD=<make_sample_hod> -DOUT=<folder> -P CheckSampleHod.cmake
file(REMOVE_RECURSE "${OUT}")
foreach(tool "${SHIP}" "${TEXTURES}" "${HOD}")
    execute_process(COMMAND "${tool}" "${OUT}" RESULT_VARIABLE result OUTPUT_QUIET)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "${tool} failed: ${result}")
    endif()
endforeach()
if(NOT EXISTS "${OUT}/sample.hod" OR EXISTS "${OUT}/kav_osprey.hod")
    message(FATAL_ERROR "make_sample_hod did not leave sample.hod in ${OUT}")
endif()
file(SIZE "${OUT}/sample.hod" size)
if(size LESS 1000)
    message(FATAL_ERROR "sample.hod holds only ${size} bytes")
endif()
file(REMOVE_RECURSE "${OUT}")
