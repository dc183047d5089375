# The program's icon, drawn at build time from the header's logo mark by packaging/draw-icon: an SVG
# and one PNG per size. The window shows the PNGs (compiled into the ui library); the install rules
# put all of them into the desktop's icon theme.
find_program(LOOMTIDE_RSVG_CONVERT rsvg-convert REQUIRED)

set(LOOMTIDE_ICON_SIZES 16 22 24 32 48 64 128 256)
set(LOOMTIDE_ICON_DIR "${PROJECT_BINARY_DIR}/icon")
set(LOOMTIDE_ICON_SVG "${LOOMTIDE_ICON_DIR}/${LOOMTIDE_APP_ID}.svg")
set(LOOMTIDE_ICON_PNGS "")
foreach(size IN LISTS LOOMTIDE_ICON_SIZES)
  list(APPEND LOOMTIDE_ICON_PNGS "${LOOMTIDE_ICON_DIR}/${LOOMTIDE_APP_ID}-${size}.png")
endforeach()

add_custom_command(
  OUTPUT ${LOOMTIDE_ICON_SVG} ${LOOMTIDE_ICON_PNGS}
  COMMAND "${PROJECT_SOURCE_DIR}/packaging/draw-icon" "${LOOMTIDE_ICON_DIR}" "${LOOMTIDE_APP_ID}"
          ${LOOMTIDE_ICON_SIZES}
  DEPENDS "${PROJECT_SOURCE_DIR}/packaging/draw-icon"
  COMMENT "Drawing the icon"
  VERBATIM)
add_custom_target(loomtide_icon DEPENDS ${LOOMTIDE_ICON_SVG} ${LOOMTIDE_ICON_PNGS})
