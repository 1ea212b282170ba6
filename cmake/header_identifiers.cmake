# Lists the identifiers that the headers of the generated programs declare, so
# that no network parameter is named like one of them. The include lines are
# taken from the program texts themselves (the solver template's headers and SENS.cc),
# preprocessed by the g++ that compiles the programs at run time, and every
# identifier of the result and every macro is kept that a composed parameter
# name "<par>_<owner>" could spell.
#
# Variables: GXX, SOLVER_SOURCE, SENS_SOURCE, WORK_DIR, OUTPUT.

# The include lines of the program text held as the raw string R"<tag>(...)<tag>" in `file`.
function(raw_string_includes file tag out)
  file(READ "${file}" source)
  string(FIND "${source}" "R\"${tag}(" begin)
  string(FIND "${source}" ")${tag}\"" end)
  if(begin EQUAL -1 OR end EQUAL -1)
    message(FATAL_ERROR "no program text R\"${tag}( in ${file}")
  endif()
  math(EXPR length "${end} - ${begin}")
  string(SUBSTRING "${source}" ${begin} ${length} text)
  string(REGEX MATCHALL "#include ?<[^>]+>" includes "${text}")
  set(${out} "${includes}" PARENT_SCOPE)
endfunction()

raw_string_includes("${SOLVER_SOURCE}" SSODE solver_includes)
raw_string_includes("${SENS_SOURCE}" SENS sens_includes)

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
