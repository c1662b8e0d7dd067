# Warnings are errors on our own code only; third-party headers come in as system includes.
function(qelvari_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wconversion
                                             -Wsign-conversion -Wnon-virtual-dtor -Werror)
endfunction()

# A static library of ours made of every source file in the calling folder.
function(qelvari_library target)
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    qelvari_warnings(${target})
endfunction()

# A GoogleTest executable made of every test source in the calling folder, one CTest test per case.
function(qelvari_gtest target)
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    add_executable(${target} ${sources})
    target_link_libraries(${target} PRIVATE ${ARGN} GTest::gtest_main GTest::gmock)
    target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    qelvari_warnings(${target})
    # The suite runs as root in CI, where the browser is only started with this consent.
    gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                         PROPERTIES LABELS ${target} ENVIRONMENT QELVARI_BROWSER_AS_ROOT=1)
endfunction()

# One Qt Test executable for each *_test.cpp in the calling folder, each one CTest test labelled
# with the label, run on the offscreen platform so that no display is needed.
function(qelvari_qtests label)
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
    foreach(source ${sources})
        get_filename_component(name ${source} NAME_WE)
        set(target ${label}_${name})
        add_executable(${target} ${source})
        set_target_properties(${target} PROPERTIES AUTOMOC ON)
        target_link_libraries(${target} PRIVATE ${ARGN} Qt6::Test)
        target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
        qelvari_warnings(${target})
        add_test(NAME ${target} COMMAND ${target})
        set_tests_properties(
            ${target} PROPERTIES LABELS ${label}
                                 ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QELVARI_BROWSER_AS_ROOT=1")
    endforeach()
endfunction()
