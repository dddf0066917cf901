# folivane_check_includes(FILE OWNER PREFIX...): every quoted include of FILE names a file from the
# project's root and starts with one of the PREFIXes ("engine/base/", "app/wrapper/"); an include
# with "./" or "../" in it, or outside the prefixes, stops the configure with the file and the line.
# The engine's layers and the folders of app/ are held to it.
function(folivane_check_includes file owner)
  file(STRINGS ${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line ${includes})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*" "\\1" path "${line}")
    if(path MATCHES "(^|/)\\.\\.?/")
      message(FATAL_ERROR "${file}: '${line}' is relative; name the file from the project's root")
    endif()
    set(allowed FALSE)
    foreach(prefix ${ARGN})
      string(FIND "${path}" "${prefix}" at)
      if(at EQUAL 0)
        set(allowed TRUE)
      endif()
    endforeach()
    if(NOT allowed)
      message(FATAL_ERROR "${file}: '${line}' reaches outside what ${owner} may include: ${ARGN}")
    endif()
  endforeach()
endfunction()
