# The source control description of a source folder, for the program's
# version: `git describe --always --dirty` when the folder is the top of a git
# checkout, else empty (a build from an archive, or an archive unpacked
# inside some other repository, which says nothing about these sources).
#   codeconvert_source_description(SOURCE_DIR OUTPUT_VARIABLE)
function(codeconvert_source_description source_dir out)
  set(${out} "" PARENT_SCOPE)
  find_package(Git QUIET)
  if(NOT Git_FOUND)
    return()
  endif()
  execute_process(
    COMMAND "${GIT_EXECUTABLE}" rev-parse --show-toplevel
    WORKING_DIRECTORY "${source_dir}"
    RESULT_VARIABLE status
    OUTPUT_VARIABLE top
    OUTPUT_STRIP_TRAILING_WHITESPACE
    ERROR_QUIET)
  if(NOT status EQUAL 0)
    return()
  endif()
  file(REAL_PATH "${top}" top)
  file(REAL_PATH "${source_dir}" source)
  if(NOT top STREQUAL source)
    return()
  endif()
  execute_process(
    COMMAND "${GIT_EXECUTABLE}" describe --always --dirty
    WORKING_DIRECTORY "${source_dir}"
    RESULT_VARIABLE status
    OUTPUT_VARIABLE description
    OUTPUT_STRIP_TRAILING_WHITESPACE
    ERROR_QUIET)
  if(status EQUAL 0)
    set(${out} "${description}" PARENT_SCOPE)
  endif()
endfunction()

# Configures again when the checkout moves to another commit (a commit, a
# checkout, a reset), so that the description names the commit built. An
# edit alone does not: "-dirty" tells the state at the last configure.
function(codeconvert_reconfigure_on_new_commit source_dir)
  find_package(Git QUIET)
  if(NOT Git_FOUND)
    return()
  endif()
  execute_process(
    COMMAND "${GIT_EXECUTABLE}" rev-parse --path-format=absolute --git-path logs/HEAD
    WORKING_DIRECTORY "${source_dir}"
    RESULT_VARIABLE status
    OUTPUT_VARIABLE log
    OUTPUT_STRIP_TRAILING_WHITESPACE
    ERROR_QUIET)
  if(status EQUAL 0 AND EXISTS "${log}")
    set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${log}")
  endif()
endfunction()
