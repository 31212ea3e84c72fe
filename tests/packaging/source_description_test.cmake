# codeconvert_source_description (cmake/version.cmake) on folders made here:
# the version names the commit built and whether it was edited, and says
# nothing where the sources are not the top of a checkout.
#   cmake -DPROJECT_SOURCE_DIR=... -DWORK_DIR=... -P source_description_test.cmake
include(${PROJECT_SOURCE_DIR}/cmake/version.cmake)
find_package(Git REQUIRED)

function(expect what actual expected_regex)
  if(NOT actual MATCHES "${expected_regex}")
    message(SEND_ERROR "${what}: \"${actual}\" does not match ${expected_regex}")
  endif()
endfunction()

function(git dir)
  execute_process(
    COMMAND "${GIT_EXECUTABLE}" -c user.name=codeconvert -c user.email=codeconvert@localhost
            -c init.defaultBranch=main ${ARGN}
    WORKING_DIRECTORY "${dir}"
    RESULT_VARIABLE status
    OUTPUT_VARIABLE output
    OUTPUT_STRIP_TRAILING_WHITESPACE
    ERROR_VARIABLE error)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "git ${ARGN} in ${dir}: ${error}")
  endif()
  set(git_output "${output}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE "${WORK_DIR}")
# The build folder may itself lie in a checkout: git looks no higher than
# the folders made here.
set(ENV{GIT_CEILING_DIRECTORIES} "${WORK_DIR}")

# Sources unpacked from an archive: no checkout.
set(archive "${WORK_DIR}/archive")
file(WRITE "${archive}/CMakeLists.txt" "")
codeconvert_source_description("${archive}" description)
expect("an archive" "${description}" "^$")

# A checkout, clean, edited, committed again.
set(checkout "${WORK_DIR}/checkout")
file(WRITE "${checkout}/CMakeLists.txt" "# one\n")
git("${checkout}" init -q)
git("${checkout}" add CMakeLists.txt)
git("${checkout}" commit -q -m one)
git("${checkout}" rev-parse --short HEAD)
set(first "${git_output}")
codeconvert_source_description("${checkout}" description)
expect("a clean checkout" "${description}" "^${first}$")

file(APPEND "${checkout}/CMakeLists.txt" "# two\n")
codeconvert_source_description("${checkout}" description)
expect("an edited checkout" "${description}" "^${first}-dirty$")

git("${checkout}" commit -q -a -m two)
git("${checkout}" rev-parse --short HEAD)
set(second "${git_output}")
codeconvert_source_description("${checkout}" description)
expect("the next commit" "${description}" "^${second}$")

git("${checkout}" tag -a v1.1.0 -m v1.1.0)
codeconvert_source_description("${checkout}" description)
expect("a tagged commit" "${description}" "^v1\\.1\\.0$")

# An archive unpacked inside someone's repository: that repository's state
# is not the sources'.
set(nested "${checkout}/vendor/codeconvert")
file(WRITE "${nested}/CMakeLists.txt" "")
codeconvert_source_description("${nested}" description)
expect("an archive inside a checkout" "${description}" "^$")

file(REMOVE_RECURSE "${WORK_DIR}")
