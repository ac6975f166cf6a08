# Writes mojicad.cfg and mojixy.cfg into CONFIG_DIR, naming the default fonts
# in FONT_DIR. Where the fonts lie beside the configuration files (the build's
# bin/, beside the programs), by their names alone (a name without a
# directory is looked up beside the program); elsewhere by
# full path (the converter runs in the host's directory), in double quotes
# where the path holds a blank.
if(NOT FONT_DIR OR NOT CONFIG_DIR)
  message(FATAL_ERROR "FONT_DIR and CONFIG_DIR must be set")
endif()
file(MAKE_DIRECTORY "${CONFIG_DIR}")
string(ASCII 13 cr)
set(crlf "${cr}\n")
get_filename_component(font_dir "${FONT_DIR}" ABSOLUTE)
get_filename_component(config_dir "${CONFIG_DIR}" ABSOLUTE)
# DESTDIR stages an install: the configuration files will lie in
# INSTALLED_CONFIG_DIR.
if(INSTALLED_CONFIG_DIR)
  get_filename_component(config_dir "${INSTALLED_CONFIG_DIR}" ABSOLUTE)
endif()
foreach(name GOTHIC MINCHO)
  if(font_dir STREQUAL config_dir)
    set(${name} "${name}")
  elseif(font_dir MATCHES " ")
    set(${name} "\"${font_dir}/${name}\"")
  else()
    set(${name} "${font_dir}/${name}")
  endif()
endforeach()
file(WRITE "${CONFIG_DIR}/mojicad.cfg"
  "${GOTHIC} gothic (-F0)${crlf}"
  "${MINCHO} mincho (-F1)${crlf}")
file(WRITE "${CONFIG_DIR}/mojixy.cfg"
  "FONT=${GOTHIC}${crlf}"
  "SIZE=10${crlf}")
message(STATUS "Wrote ${CONFIG_DIR}/mojicad.cfg and ${CONFIG_DIR}/mojixy.cfg")
