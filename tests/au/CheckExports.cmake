# Fails unless the module's dynamic symbol table defines exactly the three
# doors. Run with -DNM=<nm> -DMODULE=<the bundle's executable>.
execute_process(COMMAND ${NM} -D --defined-only ${MODULE}
                OUTPUT_VARIABLE listing RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${NM} failed on ${MODULE}")
endif()
string(REGEX MATCHALL "[^\n]+" lines "${listing}")
set(names)
foreach(line IN LISTS lines)
  string(REGEX REPLACE "^.* " "" name "${line}")
  list(APPEND names ${name})
endforeach()
list(SORT names)
set(expected Corvel_Entry Corvel_Factory Corvel_ViewEntry)
if(NOT names STREQUAL expected)
  message(FATAL_ERROR "exported: ${names}; expected exactly: ${expected}")
endif()
message(STATUS "exported: ${names}")
