# Fetches the GUI skin's fonts into assets/resources/ (see cmake/SkinFonts.cmake):
#   cmake -P scripts/fetch-fonts.cmake
# HTTPS needs the system's certificates (Debian's ca-certificates).
include("${CMAKE_CURRENT_LIST_DIR}/../cmake/SkinFonts.cmake")
nevo_fetch_skin_fonts()
