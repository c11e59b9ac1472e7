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
# The configured page is noted in the global property METATAG_MAN_PAGES,
# for the tests (register_man_page_tests, cmake/Testing.cmake).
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
  set_property(GLOBAL APPEND PROPERTY METATAG_MAN_PAGES ${file})
endfunction()
