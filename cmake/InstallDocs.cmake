# The manual pages of the programs, and the gzip step that they and the
# Debian package's changelog share.

# gzip_for_install(FILE): FILE.gz beside FILE, compressed as Debian wants
# manual pages and changelogs: best compression, and neither the file's
# name nor its time inside, so that the same sources make the same package.
function(gzip_for_install file)
  execute_process(COMMAND gzip -9nkf ${file} COMMAND_ERROR_IS_FATAL ANY)
endfunction()

# install_man_page(TEMPLATE [COMPONENT component])
# TEMPLATE is a page named NAME.SECTION.in, with `@VAR@` filled in from the
# build settings; it is installed as share/man/manSECTION/NAME.SECTION.gz.
# With the tests, NAME_manpage_test reads the page as man and lintian do:
# any warning of groff's fails it.
function(install_man_page template)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "COMPONENT" "")
  get_filename_component(page ${template} NAME_WLE)
  get_filename_component(section ${page} LAST_EXT)
  string(SUBSTRING ${section} 1 -1 section)
  set(file ${CMAKE_CURRENT_BINARY_DIR}/man/${page})
  configure_file(${template} ${file} @ONLY)
  gzip_for_install(${file})
  if(arg_COMPONENT)
    set(component COMPONENT ${arg_COMPONENT})
  endif()
  install(FILES ${file}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section} ${component})
  if(METATAG_BUILD_TESTS)
    get_filename_component(name ${page} NAME_WE)
    add_test(NAME ${name}_manpage_test COMMAND groff -man -ww -z -Tutf8 ${file})
    set_tests_properties(${name}_manpage_test PROPERTIES FAIL_REGULAR_EXPRESSION ".")
  endif()
endfunction()
