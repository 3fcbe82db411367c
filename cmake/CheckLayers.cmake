# Fails when a lower layer includes a higher one: base/ and platform/ stand below every
# subsystem, and no subsystem reaches up into the shell in frame/.
# Run as: cmake -DSRC=<src folder> -P CheckLayers.cmake
set(subsystems frame model preview markers animation textures import hod ship)
string(REPLACE ";" "|" subsystem_alt "${subsystems}")

set(failures "")
function(check_folder folder pattern)
    file(GLOB_RECURSE files "${SRC}/${folder}/*.h" "${SRC}/${folder}/*.cpp")
    foreach(file ${files})
        file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]+\"(${pattern})/")
        foreach(line ${lines})
            file(RELATIVE_PATH rel "${SRC}" "${file}")
            list(APPEND failures "${rel}: ${line}")
        endforeach()
    endforeach()
    set(failures "${failures}" PARENT_SCOPE)
endfunction()

check_folder(base "platform|${subsystem_alt}")
check_folder(platform "${subsystem_alt}")
foreach(folder model preview markers animation textures import hod ship)
    check_folder(${folder} "frame")
endforeach()

if(failures)
    list(JOIN failures "\n  " text)
    message(FATAL_ERROR "Includes that reach up a layer:\n  ${text}")
endif()
message(STATUS "Layers: no include reaches up a layer")
