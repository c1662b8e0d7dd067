# cmake -DBUILD_DIR=... -DPREFIX=... -DDESKTOP_FILE_VALIDATE=... -DAPPSTREAMCLI=... -DMAN=...
#       -P check_install.cmake
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
                OUTPUT_VARIABLE installed RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "install failed: ${installed}")
endif()

# Exactly the two programs, their manual pages, the menu entry, the software-centre description,
# the icons, the licence and the history; no tests, tools or libraries.
file(GLOB_RECURSE files RELATIVE ${PREFIX} ${PREFIX}/*)
list(SORT files)
set(expected
    bin/qelvari
    bin/qelvari-run
    share/applications/qelvari.desktop
    share/doc/qelvari/changelog.gz
    share/doc/qelvari/copyright
    share/icons/hicolor/128x128/apps/qelvari.png
    share/icons/hicolor/16x16/apps/qelvari.png
    share/icons/hicolor/32x32/apps/qelvari.png
    share/icons/hicolor/48x48/apps/qelvari.png
    share/icons/hicolor/64x64/apps/qelvari.png
    share/icons/hicolor/scalable/apps/qelvari.svg
    share/man/man1/qelvari-run.1.gz
    share/man/man1/qelvari.1.gz
    share/metainfo/io.github.qelvari.qelvari.metainfo.xml)
if(NOT files STREQUAL expected)
    message(FATAL_ERROR "installed files:\n${files}\nexpected:\n${expected}")
endif()

foreach(size 16 32 48 64 128)
    # Width and height stand at bytes 16 to 23 of a PNG, in its IHDR chunk.
    file(READ ${PREFIX}/share/icons/hicolor/${size}x${size}/apps/qelvari.png header
         LIMIT 24 HEX)
    string(SUBSTRING ${header} 32 16 dimensions)
    string(SUBSTRING ${dimensions} 0 8 width)
    string(SUBSTRING ${dimensions} 8 8 height)
    math(EXPR width "0x${width}")
    math(EXPR height "0x${height}")
    if(NOT width EQUAL size OR NOT height EQUAL size)
        message(FATAL_ERROR "the ${size} px icon is ${width}x${height}")
    endif()
endforeach()

set(entry ${PREFIX}/share/applications/qelvari.desktop)
execute_process(COMMAND ${DESKTOP_FILE_VALIDATE} ${entry} OUTPUT_VARIABLE complaints
                ERROR_VARIABLE complaints RESULT_VARIABLE result)
if(NOT result EQUAL 0 OR NOT complaints STREQUAL "")
    message(FATAL_ERROR "desktop-file-validate: ${complaints}")
endif()
file(STRINGS ${entry} lines)
foreach(line "Exec=qelvari" "Icon=qelvari" "Categories=Network;")
    if(NOT line IN_LIST lines)
        message(FATAL_ERROR "${entry} lacks ${line}")
    endif()
endforeach()

# The description names the menu entry that is installed with it.
set(metainfo ${PREFIX}/share/metainfo/io.github.qelvari.qelvari.metainfo.xml)
execute_process(COMMAND ${APPSTREAMCLI} validate --no-net ${metainfo} OUTPUT_VARIABLE complaints
                ERROR_VARIABLE complaints RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "appstreamcli validate: ${complaints}")
endif()
file(READ ${metainfo} description)
if(NOT description MATCHES "<launchable type=\"desktop-id\">qelvari.desktop</launchable>")
    message(FATAL_ERROR "${metainfo} does not launch qelvari.desktop")
endif()

# Each manual page formats without a warning and names its program.
foreach(program qelvari qelvari-run)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C.UTF-8 MANWIDTH=80 ${MAN} --warnings
                            -E UTF-8 -l ${PREFIX}/share/man/man1/${program}.1.gz
                    OUTPUT_VARIABLE page ERROR_VARIABLE complaints RESULT_VARIABLE result)
    if(NOT result EQUAL 0 OR NOT complaints STREQUAL "" OR NOT page MATCHES "NAME\n +${program} -")
        message(FATAL_ERROR "man -l ${program}.1.gz gave ${result}: ${complaints}${page}")
    endif()
endforeach()

# The installed runner starts on its own.
execute_process(COMMAND ${PREFIX}/bin/qelvari-run --help OUTPUT_VARIABLE usage
                RESULT_VARIABLE result)
if(NOT result EQUAL 0 OR NOT usage MATCHES "^Usage: qelvari-run")
    message(FATAL_ERROR "qelvari-run --help gave ${result}: ${usage}")
endif()
