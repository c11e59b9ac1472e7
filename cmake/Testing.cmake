# How the tests are registered with CTest: one function for each kind of
# test, and the environment that kind runs in, set here and nowhere else.
# The window tests' own function, add_window_test, is in tests/.

# Leak checks stay on under the sanitizers for the standard-C++ code and its
# fuzz runs. The window tests go without: Qt and the font libraries keep
# process-lifetime caches that would drown them (./x switches leak checks
# off for the rest).
set(METATAG_STANDARD_CPP_TEST_ENVIRONMENT "ASAN_OPTIONS=detect_leaks=1:abort_on_error=1")

# register_gtests(TARGET): each test of the GoogleTest program TARGET as a
# CTest test of its own.
function(register_gtests target)
  gtest_discover_tests(${target} PROPERTIES ENVIRONMENT "${METATAG_STANDARD_CPP_TEST_ENVIRONMENT}")
endfunction()

# register_man_page_tests(): NAME_manpage_test for each manual page that
# install_man_page configured, reading the page as man and lintian do: any
# warning of groff's fails it.
function(register_man_page_tests)
  get_property(pages GLOBAL PROPERTY METATAG_MAN_PAGES)
  foreach(file IN LISTS pages)
    get_filename_component(name ${file} NAME_WE)
    add_test(NAME ${name}_manpage_test COMMAND groff -man -ww -z -Tutf8 ${file})
    set_tests_properties(${name}_manpage_test PROPERTIES FAIL_REGULAR_EXPRESSION ".")
  endforeach()
endfunction()
