# Writes mojicad.cfg and mojixy.cfg into CONFIG_DIR, naming the default fonts
# in FONT_DIR by full path (the converter runs in the host's directory).
if(NOT FONT_DIR OR NOT CONFIG_DIR)
  message(FATAL_ERROR "FONT_DIR and CONFIG_DIR must be set")
endif()
file(MAKE_DIRECTORY "${CONFIG_DIR}")
string(ASCII 13 cr)
set(crlf "${cr}\n")
file(WRITE "${CONFIG_DIR}/mojicad.cfg"
  "${FONT_DIR}/GOTHIC gothic (-F0)${crlf}"
  "${FONT_DIR}/MINCHO mincho (-F1)${crlf}")
file(WRITE "${CONFIG_DIR}/mojixy.cfg"
  "FONT=${FONT_DIR}/GOTHIC${crlf}"
  "SIZE=10${crlf}")
message(STATUS "Wrote ${CONFIG_DIR}/mojicad.cfg and ${CONFIG_DIR}/mojixy.cfg")
