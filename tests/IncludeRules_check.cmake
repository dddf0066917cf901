# The configure's include rule (engine/IncludeRules.cmake) on one-line files: each case is run in a
# cmake of its own, since a refusal stops it. Run by ctest as IncludeRules with RULES (the rule's
# file) and WORK (a scratch folder).
set(cases
  "engine/base/WideText.h|engine/base/|pass"
  "../document/TPDFDocument.h|engine/|fail"
  "engine/document/../api/TZentaPDF.h|engine/document/ engine/api/|fail"
  "./TPDFPageTree.h|engine/document/|fail"
  "TPDFPageTree.h|engine/document/|fail"
  "engine/api/TZentaPDF.h|app/core/ app/wrapper/ engine/base/ engine/io/|fail"
  "engine/content/fonts/TFontServices.h|app/ui/ app/core/ app/wrapper/ engine/base/|fail"
  "app/wrapper/TPDFLibrary.h|app/core/ app/wrapper/ engine/base/ engine/io/|pass"
  "engine/content/fonts/TFontFace.h|engine/content/fonts/|pass")
file(MAKE_DIRECTORY ${WORK})
set(failures 0)
set(index 0)
foreach(case ${cases})
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 include)
  list(GET parts 1 prefixes)
  list(GET parts 2 expected)
  math(EXPR index "${index} + 1")
  file(WRITE ${WORK}/case${index}.h "#include <vector>\n#include \"${include}\"\n")
  file(WRITE ${WORK}/case${index}.cmake
       "include(${RULES})\nfolivane_check_includes(${WORK}/case${index}.h \"case\" ${prefixes})\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -P ${WORK}/case${index}.cmake RESULT_VARIABLE result
                  OUTPUT_QUIET ERROR_QUIET)
  if(result EQUAL 0)
    set(got pass)
  else()
    set(got fail)
  endif()
  if(NOT got STREQUAL expected)
    message(SEND_ERROR "\"${include}\" under [${prefixes}]: ${got}, expected ${expected}")
    math(EXPR failures "${failures} + 1")
  endif()
endforeach()
if(failures GREATER 0)
  message(FATAL_ERROR "${failures} include-rule case(s) wrong")
endif()
