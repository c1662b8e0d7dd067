# Warnings are errors on our own code only; third-party headers come in as system includes.
function(qelvari_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wconversion
                                             -Wsign-conversion -Wnon-virtual-dtor -Werror)
endfunction()

# Makes the calling folder's headers visible as "<folder>/<name>.h" (the folder's path below
# src/, or below the project for testkit/) to the target and to whatever links it, and to nothing
# else: each target gets an include root of its own holding a link to its folder only.
function(qelvari_headers target scope)
    file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
    string(REGEX REPLACE "^src/" "" folder ${folder})
    set(root ${CMAKE_BINARY_DIR}/include/${target})
    get_filename_component(parent ${root}/${folder} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${root}/${folder} SYMBOLIC)
    target_include_directories(${target} ${scope} ${root})
endfunction()

# A static library of ours made of the listed sources of the calling folder.
function(qelvari_library target)
    add_library(${target} STATIC ${ARGN})
    qelvari_headers(${target} PUBLIC)
    qelvari_warnings(${target})
endfunction()

# A library of headers only.
function(qelvari_header_library target)
    add_library(${target} INTERFACE)
    qelvari_headers(${target} INTERFACE)
endfunction()

# A GoogleTest executable made of the listed test sources, one CTest test per case, labelled with
# the target's name. Options: LIBS the libraries it links.
function(qelvari_gtest target)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;LIBS")
    add_executable(${target} ${arg_SOURCES})
    target_link_libraries(${target} PRIVATE ${arg_LIBS} GTest::gtest_main GTest::gmock)
    target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    qelvari_warnings(${target})
    # The suite runs as root in CI, where the browser is only started with this consent.
    gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                         PROPERTIES LABELS ${target} ENVIRONMENT QELVARI_BROWSER_AS_ROOT=1)
endfunction()

# One Qt Test executable for each listed *_test.cpp, each one CTest test labelled with the label,
# run on the offscreen platform so that no display is needed. Options: SOURCES, LIBS.
function(qelvari_qtests label)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;LIBS")
    foreach(source ${arg_SOURCES})
        get_filename_component(name ${source} NAME_WE)
        set(target ${label}_${name})
        add_executable(${target} ${source})
        set_target_properties(${target} PROPERTIES AUTOMOC ON)
        target_link_libraries(${target} PRIVATE ${arg_LIBS} Qt6::Test)
        target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
        qelvari_warnings(${target})
        add_test(NAME ${target} COMMAND ${target})
        set_tests_properties(
            ${target} PROPERTIES LABELS ${label}
                                 ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QELVARI_BROWSER_AS_ROOT=1")
    endforeach()
endfunction()

# Installs the file gzipped into the destination, as Debian wants manual pages and changelogs;
# -n keeps the build's time out of it, so that one source always gives the same bytes.
function(qelvari_install_gzipped source destination)
    get_filename_component(name ${source} NAME)
    set(compressed ${CMAKE_CURRENT_BINARY_DIR}/${name}.gz)
    add_custom_command(OUTPUT ${compressed}
                       COMMAND sh -c "gzip -9nc \"$1\" > \"$2\"" gzip ${source} ${compressed}
                       DEPENDS ${source} VERBATIM)
    add_custom_target(gzip_${name} ALL DEPENDS ${compressed})
    install(FILES ${compressed} DESTINATION ${destination})
endfunction()
