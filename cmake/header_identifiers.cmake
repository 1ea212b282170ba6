# Lists the identifiers that the headers of the generated programs declare, so
# that no network parameter is named like one of them. The include lines are
# taken from the program texts themselves (SSODE.cc's first half and SENS.cc),
# preprocessed by the g++ that compiles the programs at run time, and every
# identifier of the result and every macro is kept that a composed parameter
# name "<par>_<owner>" could spell.
#
# Variables: GXX, SOLVER_SOURCE, SENS_SOURCE, WORK_DIR, OUTPUT.

file(READ "${SOLVER_SOURCE}" solver)
string(FIND "${solver}" "R\"SSODE(" begin)
string(FIND "${solver}" ")SSODE\"" end)
math(EXPR length "${end} - ${begin}")
string(SUBSTRING "${solver}" ${begin} ${length} solver_text)
string(REGEX MATCHALL "#include <[^>]+>" solver_includes "${solver_text}")

file(READ "${SENS_SOURCE}" sens)
string(FIND "${sens}" "R\"SENS(" begin)
string(FIND "${sens}" ")SENS\"" end)
math(EXPR length "${end} - ${begin}")
string(SUBSTRING "${sens}" ${begin} ${length} sens_text)
string(REGEX MATCHALL "#include ?<[^>]+>" sens_includes "${sens_text}")

set(headers "")
foreach(line IN LISTS solver_includes sens_includes)
  string(REGEX REPLACE ".*<([^>]+)>.*" "\\1" header "${line}")
  list(APPEND headers "${header}")
endforeach()
list(REMOVE_DUPLICATES headers)
if(NOT headers)
  message(FATAL_ERROR "no include line found in ${SOLVER_SOURCE} and ${SENS_SOURCE}")
endif()

set(probe "")
foreach(header IN LISTS headers)
  string(APPEND probe "#include <${header}>\n")
endforeach()
file(MAKE_DIRECTORY "${WORK_DIR}")
file(WRITE "${WORK_DIR}/includes.cc" "${probe}")

execute_process(COMMAND "${GXX}" -E -P includes.cc WORKING_DIRECTORY "${WORK_DIR}"
                OUTPUT_VARIABLE declarations RESULT_VARIABLE status_e)
execute_process(COMMAND "${GXX}" -E -dM includes.cc WORKING_DIRECTORY "${WORK_DIR}"
                OUTPUT_VARIABLE macros RESULT_VARIABLE status_m)
if(NOT status_e EQUAL 0 OR NOT status_m EQUAL 0)
  message(FATAL_ERROR "${GXX} cannot preprocess the headers of the generated programs: ${headers}")
endif()

string(REGEX MATCHALL "[A-Za-z_][A-Za-z0-9_]*" identifiers "${declarations}\n${macros}")
list(REMOVE_DUPLICATES identifiers)
# A composed name has an underscore with characters on both sides; names that
# begin with "__" or "_" and a capital are refused by the naming rule anyway.
list(FILTER identifiers INCLUDE REGEX "^[A-Za-z0-9_]+_[A-Za-z0-9_]+$")
list(FILTER identifiers EXCLUDE REGEX "^(__|_[A-Z])")
list(SORT identifiers)

set(text "// Generated at build time by cmake/header_identifiers.cmake; do not edit.\n")
string(APPEND text "#include \"network/header_identifiers.h\"\n\n")
string(APPEND text "const char* const kGeneratedProgramHeaders[] = {\n")
foreach(header IN LISTS headers)
  string(APPEND text "    \"${header}\",\n")
endforeach()
string(APPEND text "    nullptr};\n\nconst char* const kHeaderIdentifiers[] = {\n")
foreach(identifier IN LISTS identifiers)
  string(APPEND text "    \"${identifier}\",\n")
endforeach()
string(APPEND text "    nullptr};\n")

file(WRITE "${OUTPUT}" "${text}")
