# The sensor type names come from the E1.20 table kept beside this file as data. The
# C++ rows are written into the build tree at configure time, again when the table
# changes; `target` compiles them through #include "SensorTypeTable.inc".
function(qel_sensor_type_table target)
    set(tsv ${CMAKE_SOURCE_DIR}/plugin/tools/data/e120-sensor-types.tsv)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${tsv})
    file(STRINGS ${tsv} lines)
    set(rows "// Written by SensorTypes.cmake from e120-sensor-types.tsv.\n")
    foreach(line IN LISTS lines)
        if(line MATCHES "^(0x[0-9A-Fa-f]+)\t([A-Za-z0-9_]+)$")
            string(APPEND rows "{${CMAKE_MATCH_1}, QStringLiteral(\"${CMAKE_MATCH_2}\")},\n")
        elseif(NOT line MATCHES "^code\tname$")
            message(FATAL_ERROR "e120-sensor-types.tsv: unexpected line '${line}'")
        endif()
    endforeach()
    set(dir ${CMAKE_CURRENT_BINARY_DIR}/sensor_types)
    file(CONFIGURE OUTPUT ${dir}/SensorTypeTable.inc CONTENT "${rows}")
    target_include_directories(${target} PRIVATE ${dir})
endfunction()
