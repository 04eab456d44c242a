# cmake --install puts the desktop program, its desktop entry, its icon and
# the game mesh file types where a desktop finds them, and the entry names
# them and takes the files it is asked to open.
#   cmake -DBUILD_DIR=... -DPREFIX=... -P check_install.cmake
cmake_minimum_required(VERSION 3.22)
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE status OUTPUT_QUIET)
if(status)
  message(FATAL_ERROR "cmake --install failed: ${status}")
endif()
set(entry "${PREFIX}/share/applications/quorvex-mesh-convertor.desktop")
foreach(file "${PREFIX}/bin/quorvex-mesh-convertor" "${entry}"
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
file(REMOVE_RECURSE "${PREFIX}")
