# cmake --install puts the desktop program, its desktop entry, its icon and
# the game mesh file types where a desktop finds them, and the entry names
# them and takes the files it is asked to open; the installed command-line
# tool finds its settings module and reads the percentage the desktop stored.
#   cmake -DBUILD_DIR=... -DPREFIX=... -DEXAMPLES=... -P check_install.cmake
cmake_minimum_required(VERSION 3.22)
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE status OUTPUT_QUIET)
if(status)
  message(FATAL_ERROR "cmake --install failed: ${status}")
endif()
set(entry "${PREFIX}/share/applications/quorvex-mesh-convertor.desktop")
foreach(file "${PREFIX}/bin/quorvex-mesh-convertor" "${PREFIX}/bin/quorvex-mesh" "${entry}"
             "${PREFIX}/share/icons/hicolor/scalable/apps/quorvex-mesh-convertor.svg"
             "${PREFIX}/share/mime/packages/quorvex-mesh-convertor.xml")
  if(NOT EXISTS "${file}")
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()
file(STRINGS "${entry}" lines)
foreach(line "Type=Application" "Exec=quorvex-mesh-convertor %F" "Icon=quorvex-mesh-convertor"
             "MimeType=model/obj;application/x-quorvex-ams;application/x-quorvex-wms;model/gltf-binary;model/gltf+json;")
  if(NOT line IN_LIST lines)
    message(FATAL_ERROR "${entry} lacks the line ${line}")
  endif()
endforeach()
# A stored export percentage of 200 doubles the coordinates, as --scale 200 does.
set(work "${PREFIX}/work")
file(MAKE_DIRECTORY "${work}/config/quorvex-mesh-convertor")
file(WRITE "${work}/config/quorvex-mesh-convertor/quorvex-mesh-convertor.conf" "[Settings]\nScaleToObj=200\n")
file(COPY "${EXAMPLES}/character.wms" DESTINATION "${work}")
foreach(run stored given)
  if(run STREQUAL "given")
    set(scale --scale 200)
  endif()
  execute_process(COMMAND "${CMAKE_COMMAND}" -E env "XDG_CONFIG_HOME=${work}/config"
                          "${PREFIX}/bin/quorvex-mesh" to-obj --quiet ${scale} "${work}/character.wms"
                  RESULT_VARIABLE status ERROR_VARIABLE error)
  if(status)
    message(FATAL_ERROR "the installed quorvex-mesh failed: ${error}")
  endif()
  file(SHA256 "${work}/character.obj" ${run})
endforeach()
if(NOT stored STREQUAL given)
  message(FATAL_ERROR "the installed quorvex-mesh did not take the stored percentage")
endif()
file(REMOVE_RECURSE "${PREFIX}")
