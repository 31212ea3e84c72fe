# A document as the Windows archive ships it: the archive is one flat folder,
# so each relative link is pointed at the file of that name beside it when
# the archive holds it (the manual page as its text, codeconvert-cli.txt),
# and otherwise becomes its plain text (a picture: its description). Links
# to the web and within the document stay.
#   cmake -DIN=FILE -DOUT=FILE -DHELD=README.md,user-guide.md,... -P archive_docs.cmake
cmake_minimum_required(VERSION 3.25)
string(REPLACE "," ";" HELD "${HELD}")
file(READ "${IN}" text)
# A label holds no bracket: a "[" that opens none (as in `[1`) must not run
# on into the next link.
string(REGEX MATCHALL "!?\\[[^][]*\\]\\([^)]*\\)" links "${text}")
list(REMOVE_DUPLICATES links)
foreach(link IN LISTS links)
  string(FIND "${link}" "](" middle REVERSE)
  string(SUBSTRING "${link}" 0 ${middle} label)
  math(EXPR start "${middle} + 2")
  string(SUBSTRING "${link}" ${start} -1 target)
  string(REGEX REPLACE "\\)$" "" target "${target}")
  set(bang "")
  if(label MATCHES "^!")
    set(bang "!")
    string(SUBSTRING "${label}" 1 -1 label)
  endif()
  string(SUBSTRING "${label}" 1 -1 label) # the "["
  set(anchor "")
  string(FIND "${target}" "#" hash)
  if(hash GREATER_EQUAL 0)
    string(SUBSTRING "${target}" ${hash} -1 anchor)
    string(SUBSTRING "${target}" 0 ${hash} target)
  endif()
  if(target STREQUAL "" OR target MATCHES "^[a-z]+:")
    continue() # within the document, or the web
  endif()
  get_filename_component(name "${target}" NAME)
  if(name STREQUAL "codeconvert-cli.1")
    set(name codeconvert-cli.txt)
    set(anchor "")
  endif()
  if(name IN_LIST HELD)
    set(replacement "${bang}[${label}](${name}${anchor})")
  else()
    set(replacement "${label}")
  endif()
  string(REPLACE "${link}" "${replacement}" text "${text}")
endforeach()
file(WRITE "${OUT}" "${text}")
