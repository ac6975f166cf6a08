# cmake --install (and the Debian package, see packaging.cmake):
#
#   bin/               the programs, nothing else
#   etc/moji/          mojicad.cfg and mojixy.cfg; for the prefix /usr (the
#                      package), /etc/moji. A program that finds no
#                      configuration file in its own directory reads the one
#                      in $XDG_CONFIG_HOME/moji/, then the one here.
#   share/moji/        the default fonts GOTHIC and MINCHO, FONTS-LICENSE
#                      (their licence, fonts/LICENSE) and LICENSE (the
#                      project's)
#   share/doc/moji/    copyright (machine-readable) and changelog.gz
#   share/man/man1/    mojicad.1.gz, mojixy.1.gz, mojidxf.1.gz, mojifont.1.gz,
#                      mojisvg.1.gz; man5/ mojicad.cfg.5.gz, mojixy.cfg.5.gz
#
# The configuration files name the fonts by the full path of the final prefix,
# the one given to the install (--prefix, or CMAKE_INSTALL_PREFIX), in double
# quotes where it holds a blank: a path cannot be shadowed by a font of the
# same name in the host's directory, which a bare name is looked up in first.
# DESTDIR only stages the files. They are written when the install runs, so
# that --prefix counts, and installed like every other file:
# install_manifest.txt lists them.
#
# Where mojifont is built (and runs: not in a cross build) the fonts are part
# of the build, and the install fails when they are missing (a build of
# single targets, or sources that are not installed). A build without them
# (MOJI_TOOLS=OFF, a cross build) installs the programs, LICENSE and the
# documentation alone.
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

set(MOJI_PROGRAMS mojicad mojixy mojidxf mojiplot)
foreach(tool mojifont mojisvg)
  if(TARGET ${tool})
    list(APPEND MOJI_PROGRAMS ${tool})
  endif()
endforeach()
install(TARGETS ${MOJI_PROGRAMS} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# A stripped install (the package, cmake --install --strip) drops the
# compiler's .comment section as well, as Debian's packages do.
if(CMAKE_OBJCOPY)
  foreach(program IN LISTS MOJI_PROGRAMS)
    install(CODE "
      if(CMAKE_INSTALL_DO_STRIP)
        set(file \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:${program}>\")
        execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment \"\${file}\" RESULT_VARIABLE status)
        if(NOT status EQUAL 0)
          message(FATAL_ERROR \"moji: objcopy --remove-section=.comment \${file} failed (\${status})\")
        endif()
      endif()")
  endforeach()
endif()
install(FILES ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION ${MOJI_FONT_INSTALL_DIR})

if(MOJI_FONT_FILES)
  install(FILES ${MOJI_FONT_FILES} DESTINATION ${MOJI_FONT_INSTALL_DIR})
  install(FILES ${CMAKE_SOURCE_DIR}/fonts/LICENSE DESTINATION ${MOJI_FONT_INSTALL_DIR} RENAME FONTS-LICENSE)
  # The configuration files for the final prefix, staged in the build tree.
  string(CONFIGURE [=[
    # The system's configuration folder: /etc/moji for the prefix /usr (and
    # /), else the prefix's own etc/moji.
    string(REGEX REPLACE "/+$" "" prefix "${CMAKE_INSTALL_PREFIX}")
    if(prefix STREQUAL "/usr")
      set(prefix "")
    endif()
    set(etc "${prefix}/etc/moji")
    set(stage "@CMAKE_BINARY_DIR@/install-configs")
    file(REMOVE_RECURSE "${stage}")
    execute_process(
      COMMAND "${CMAKE_COMMAND}"
              "-DFONT_DIR=${CMAKE_INSTALL_PREFIX}/@MOJI_FONT_INSTALL_DIR@"
              "-DCONFIG_DIR=${stage}"
              "-DINSTALLED_CONFIG_DIR=${etc}"
              -P "@CMAKE_SOURCE_DIR@/cmake/write_configs.cmake"
      RESULT_VARIABLE status
      OUTPUT_QUIET)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "moji: writing the configuration files failed (${status})")
    endif()
    file(INSTALL DESTINATION "${etc}" TYPE FILE
         FILES "${stage}/mojicad.cfg" "${stage}/mojixy.cfg")
  ]=] configs @ONLY)
  install(CODE "${configs}")
elseif(NOT MOJI_BUILDS_FONTS)
  install(CODE "message(STATUS \"moji: this build has no default fonts (MOJI_TOOLS=OFF or a cross build): no fonts and no configuration files installed\")")
endif()

# The documentation: the manual pages (docs/man/) of the programs built and
# of the configuration files, and the changelog (docs/debian/changelog, in
# the form of a native Debian package's) compressed with gzip -9n (no name
# and no time inside: the same bytes every build), as Debian installs them;
# the copyright file (docs/debian/copyright, machine-readable) as it is.
# Without gzip they are installed uncompressed.
find_program(MOJI_GZIP gzip)
set(MOJI_MAN_PAGES)
foreach(program IN LISTS MOJI_PROGRAMS)
  list(APPEND MOJI_MAN_PAGES ${program}.1)
endforeach()
list(APPEND MOJI_MAN_PAGES mojicad.cfg.5 mojixy.cfg.5)
set(MOJI_DOC_SOURCES ${CMAKE_SOURCE_DIR}/docs/debian/changelog)
foreach(page IN LISTS MOJI_MAN_PAGES)
  list(APPEND MOJI_DOC_SOURCES ${CMAKE_SOURCE_DIR}/docs/man/${page})
endforeach()
set(MOJI_DOC_FILES)
foreach(source IN LISTS MOJI_DOC_SOURCES)
  get_filename_component(name ${source} NAME)
  if(MOJI_GZIP)
    set(made ${CMAKE_BINARY_DIR}/docs/${name})
    add_custom_command(
      OUTPUT ${made}.gz
      COMMAND ${CMAKE_COMMAND} -E copy ${source} ${made}
      COMMAND ${MOJI_GZIP} -9nf ${made}
      DEPENDS ${source}
      COMMENT "Compressing ${name}")
    list(APPEND MOJI_DOC_FILES ${made}.gz)
  else()
    list(APPEND MOJI_DOC_FILES ${source})
  endif()
endforeach()
add_custom_target(moji_docs ALL DEPENDS ${MOJI_DOC_FILES})
if(NOT MOJI_GZIP)
  message(STATUS "moji: no gzip: the manual pages and the changelog are installed uncompressed")
endif()
foreach(file IN LISTS MOJI_DOC_FILES)
  if(file MATCHES "/changelog(\\.gz)?$")
    install(FILES ${file} DESTINATION ${CMAKE_INSTALL_DOCDIR})
  elseif(file MATCHES "\\.([15])(\\.gz)?$")
    install(FILES ${file} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${CMAKE_MATCH_1})
  endif()
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/docs/debian/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
