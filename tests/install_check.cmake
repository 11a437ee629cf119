# Installs the build into a scratch prefix and checks that the program, its
# window program, its menu entry and its icon land where they are looked for.
#   cmake -DBUILD_DIR=... -DPREFIX=... -DWINDOW_PROGRAM=... -P install_check.cmake
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE failed OUTPUT_QUIET)
if(failed)
  message(FATAL_ERROR "cmake --install failed")
endif()
set(entry "${PREFIX}/share/applications/wavecarver.desktop")
foreach(path bin/wv ${WINDOW_PROGRAM} share/applications/wavecarver.desktop share/icons/hicolor/scalable/apps/wavecarver.svg
             share/icons/hicolor/48x48/apps/wavecarver.png)
  if(NOT EXISTS "${PREFIX}/${path}")
    message(FATAL_ERROR "not installed: ${path}")
  endif()
endforeach()
# Without --headless the usage text comes from the window program: the
# installed wv finds it.
execute_process(COMMAND "${PREFIX}/bin/wv" /? RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE why)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the installed wv does not run: ${status} ${why}")
endif()
file(STRINGS "${entry}" exec REGEX "^Exec=")
file(STRINGS "${entry}" icon REGEX "^Icon=")
if(NOT exec STREQUAL "Exec=wv %F" OR NOT icon STREQUAL "Icon=wavecarver")
  message(FATAL_ERROR "the menu entry does not start wv with its icon: ${exec} ${icon}")
endif()
find_program(VALIDATE desktop-file-validate)
if(VALIDATE)
  execute_process(COMMAND "${VALIDATE}" "${entry}" RESULT_VARIABLE invalid OUTPUT_VARIABLE why ERROR_VARIABLE why)
  if(invalid)
    message(FATAL_ERROR "desktop-file-validate: ${why}")
  endif()
endif()
file(REMOVE_RECURSE "${PREFIX}")
