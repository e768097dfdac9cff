# Puts the shipped program files (report templates, translations of the report windows) into the
# program folder, run at every build:
#   cmake -DSOURCE_DIR=<resources> -DPROGRAM_DIR=<program folder> [-DFOLDERS=<a;b>] -P program_files.cmake
# A file the user changed there (a template edited in the designer, a translation edited by hand)
# is theirs and stays; a copy still as shipped is updated, a missing one is put back. When the
# shipped version of a changed file is new, it is put beside it as "<name>.novy" and the build says
# so. What was shipped is recorded in a hidden manifest in the program folder, SHA-256 per file, in
# sha256sum's format.

cmake_minimum_required(VERSION 3.25)

if(NOT DEFINED SOURCE_DIR OR NOT DEFINED PROGRAM_DIR)
  message(FATAL_ERROR "program_files.cmake needs SOURCE_DIR and PROGRAM_DIR")
endif()
if(NOT DEFINED FOLDERS)
  set(FOLDERS Ses_Czech Ses_Slovak Lokalizace)
endif()
set(manifest "${PROGRAM_DIR}/.lumeta-shipped.sha256")

# Copied under a temporary name and renamed, so that a build stopped midway never leaves a torn
# copy that the next build would take for the user's change.
function(put_file from to)
  get_filename_component(folder "${to}" DIRECTORY)
  get_filename_component(name "${to}" NAME)
  file(MAKE_DIRECTORY "${folder}")
  file(COPY_FILE "${from}" "${folder}/.${name}.copying")
  file(RENAME "${folder}/.${name}.copying" "${to}")
endfunction()

# Paths are keyed by their hash: a path is no valid variable name.
set(recorded "")
if(EXISTS "${manifest}")
  file(STRINGS "${manifest}" lines)
  foreach(line IN LISTS lines)
    if(line MATCHES "^([0-9a-f]+)  (.+)$")
      string(SHA256 key "${CMAKE_MATCH_2}")
      set("shipped_${key}" "${CMAKE_MATCH_1}")
      list(APPEND recorded "${CMAKE_MATCH_2}")
    endif()
  endforeach()
endif()

foreach(folder IN LISTS FOLDERS)
  file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${SOURCE_DIR}"
       "${SOURCE_DIR}/${folder}/*")
  foreach(file IN LISTS files)
    set(source "${SOURCE_DIR}/${file}")
    set(target "${PROGRAM_DIR}/${file}")
    string(SHA256 key "${file}")
    file(SHA256 "${source}" shipped)
    set(before "${shipped_${key}}")
    if(IS_DIRECTORY "${target}")
      message(WARNING "${target} is a folder, so the shipped file cannot be put there.")
      continue()
    elseif(NOT EXISTS "${target}")
      put_file("${source}" "${target}")
    else()
      file(SHA256 "${target}" present)
      if(present STREQUAL before AND NOT present STREQUAL shipped)
        put_file("${source}" "${target}")
      elseif(NOT present STREQUAL shipped AND NOT before STREQUAL shipped)
        put_file("${source}" "${target}.novy")
        message(NOTICE "${target} was changed in the program folder and is kept; "
                       "the new shipped version is beside it: ${target}.novy")
      endif()
    endif()
    set("shipped_${key}" "${shipped}")
    list(APPEND recorded "${file}")
  endforeach()
endforeach()

list(REMOVE_DUPLICATES recorded)
list(SORT recorded)
set(text "")
foreach(file IN LISTS recorded)
  string(SHA256 key "${file}")
  string(APPEND text "${shipped_${key}}  ${file}\n")
endforeach()
set(old "")
if(EXISTS "${manifest}")
  file(READ "${manifest}" old)
endif()
if(NOT text STREQUAL old)
  file(WRITE "${manifest}.copying" "${text}")
  file(RENAME "${manifest}.copying" "${manifest}")
endif()
