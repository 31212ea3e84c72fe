# The folders' layers, held by the linker. Each folder's library is linked
# whole (every object of it, called or not) into a small program of its own,
# beside only the libraries it names in target_link_libraries: a call into a
# folder above it, or into one it does not name, is an undefined reference
# there and the build fails. (Linked into the real programs, such a call can
# go unnoticed, as every library is on their command line.)

function(cc_layer_check library)
  if(NOT TARGET ${library})
    return()
  endif()
  add_executable(${library}_layer_check ${PROJECT_SOURCE_DIR}/cmake/layer_check.cpp)
  target_link_libraries(${library}_layer_check PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${library}>")
endfunction()

foreach(library IN ITEMS
    cc_text cc_errors cc_version
    cc_odbc cc_journal
    cc_datasource
    cc_dataset
    cc_convert cc_journal_values cc_undo cc_script
    cc_classify cc_form cc_window cc_bench_relay
    cc_cli)
  cc_layer_check(${library})
endforeach()
