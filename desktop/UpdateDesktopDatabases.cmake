# Install step: refreshes the desktop's databases when their tools are there.
# A staged install (DESTDIR) leaves that to whoever puts the files in place.
if(NOT "$ENV{DESTDIR}" STREQUAL "")
  return()
endif()
set(share "${CMAKE_INSTALL_PREFIX}/share")

find_program(update_mime update-mime-database)
if(update_mime)
  execute_process(COMMAND "${update_mime}" "${share}/mime" OUTPUT_QUIET ERROR_QUIET)
endif()
find_program(update_desktop update-desktop-database)
if(update_desktop)
  execute_process(COMMAND "${update_desktop}" -q "${share}/applications")
endif()
# A theme cache that is there must learn of the new icons, or it hides them.
find_program(update_icons gtk-update-icon-cache)
if(update_icons AND EXISTS "${share}/icons/hicolor/icon-theme.cache")
  execute_process(COMMAND "${update_icons}" -q -t -f "${share}/icons/hicolor")
endif()
