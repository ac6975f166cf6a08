# cmake --install (and the Debian package, see packaging.cmake):
#
#   bin/         the programs, and mojicad.cfg and mojixy.cfg beside them (each
#                program reads its configuration file from its own directory)
#   share/moji/  the default fonts GOTHIC and MINCHO, FONTS-LICENSE (their
#                licence, fonts/LICENSE) and LICENSE (the project's)
#
# The configuration files name the fonts by the full path of the final prefix,
# the one given to the install (--prefix, or CMAKE_INSTALL_PREFIX), in double
# quotes where it holds a blank; DESTDIR only stages the files. They are
# written when the install runs, so that --prefix counts, and installed like
# every other file: install_manifest.txt lists them.
#
# Where mojifont is built (and runs: not in a cross build) the fonts are part
# of the build, and the install fails when they are missing (a build of
# single targets, or sources that are not installed). A build without them
# (MOJI_TOOLS=OFF, a cross build) installs the programs and LICENSE alone.
include(GNUInstallDirs)

set(MOJI_FONT_INSTALL_DIR ${CMAKE_INSTALL_DATADIR}/moji)

if(MOJI_BUILDS_FONTS)
  # Checked first, before anything is copied.
  if(MOJI_FONTS_MISSING)
    install(CODE "message(FATAL_ERROR \"moji: ${MOJI_FONTS_MISSING}; nothing installed\")")
  else()
    string(CONFIGURE [=[
      set(files "@MOJI_FONT_FILES@")
      set(missing)
      foreach(file IN LISTS files)
        if(NOT EXISTS "${file}")
          list(APPEND missing "${file}")
        endif()
      endforeach()
      if(missing)
        string(REPLACE ";" "\n  " missing "${missing}")
        message(FATAL_ERROR "moji: the default fonts are not built:\n  ${missing}\n"
          "Build them before installing: cmake --build @CMAKE_BINARY_DIR@ "
          "(they are part of the default build) or cmake --build @CMAKE_BINARY_DIR@ --target fonts. "
          "Nothing installed.")
      endif()
    ]=] check @ONLY)
    install(CODE "${check}")
  endif()
endif()

set(MOJI_PROGRAMS mojicad mojixy mojidxf)
foreach(tool mojifont mojisvg)
  if(TARGET ${tool})
    list(APPEND MOJI_PROGRAMS ${tool})
  endif()
endforeach()
install(TARGETS ${MOJI_PROGRAMS} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION ${MOJI_FONT_INSTALL_DIR})

if(MOJI_FONT_FILES)
  install(FILES ${MOJI_FONT_FILES} DESTINATION ${MOJI_FONT_INSTALL_DIR})
  install(FILES ${CMAKE_SOURCE_DIR}/fonts/LICENSE DESTINATION ${MOJI_FONT_INSTALL_DIR} RENAME FONTS-LICENSE)
  # The configuration files for the final prefix, staged in the build tree.
  string(CONFIGURE [=[
    set(stage "@CMAKE_BINARY_DIR@/install-configs")
    file(REMOVE_RECURSE "${stage}")
    execute_process(
      COMMAND "${CMAKE_COMMAND}"
              "-DFONT_DIR=${CMAKE_INSTALL_PREFIX}/@MOJI_FONT_INSTALL_DIR@"
              "-DCONFIG_DIR=${stage}"
              "-DINSTALLED_CONFIG_DIR=${CMAKE_INSTALL_PREFIX}/@CMAKE_INSTALL_BINDIR@"
              -P "@CMAKE_SOURCE_DIR@/cmake/write_configs.cmake"
      RESULT_VARIABLE status
      OUTPUT_QUIET)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "moji: writing the configuration files failed (${status})")
    endif()
    file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/@CMAKE_INSTALL_BINDIR@" TYPE FILE
         FILES "${stage}/mojicad.cfg" "${stage}/mojixy.cfg")
  ]=] configs @ONLY)
  install(CODE "${configs}")
elseif(NOT MOJI_BUILDS_FONTS)
  install(CODE "message(STATUS \"moji: this build has no default fonts (MOJI_TOOLS=OFF or a cross build): no fonts and no configuration files installed\")")
endif()
