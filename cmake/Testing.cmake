# Test helpers shared by every tests/<subsystem> directory.

if(BUILD_TESTING)
    find_package(GTest REQUIRED)
    include(GoogleTest)
endif()

# Test code spends its time in the product's code and in child processes, not in
# its own: built without optimisation and with line tables only, it compiles in
# half the time. The product's code keeps the build type's flags.
set(TEST_COMPILE_OPTIONS -O0 -g1)

# add_subdirectory for a directory of tests, whose targets get TEST_COMPILE_OPTIONS.
function(add_test_subdirectory directory)
    get_directory_property(product_options COMPILE_OPTIONS)
    add_compile_options(${TEST_COMPILE_OPTIONS})
    add_subdirectory(${directory})
    set_directory_properties(PROPERTIES COMPILE_OPTIONS "${product_options}")
endfunction()

# Every <name>_test.cpp in the calling directory becomes one test program
# linked with the given libraries. Each test case runs in a process of its own,
# so cases that touch process-wide state (locale, log, message table) stay apart.
# TEST_PROPERTIES are further CTest properties of every case (not ENVIRONMENT).
function(add_unit_tests)
    cmake_parse_arguments(ARG "" "" "LIBS;TEST_PROPERTIES" ${ARGN})
    file(GLOB test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
    get_filename_component(subsystem ${CMAKE_CURRENT_SOURCE_DIR} NAME)
    foreach(source IN LISTS test_sources)
        get_filename_component(name ${source} NAME_WE)
        set(target ${subsystem}_${name})
        add_executable(${target} ${source})
        target_link_libraries(${target} PRIVATE ${ARG_LIBS} test_support GTest::gtest GTest::gtest_main GTest::gmock)
        gtest_discover_tests(${target}
            DISCOVERY_MODE PRE_TEST
            TEST_PREFIX "${subsystem}."
            NO_PRETTY_VALUES
            # One variable per property: a list here would be split into arguments.
            PROPERTIES
                ENVIRONMENT "FIXTURES_DIR=${CMAKE_SOURCE_DIR}/tests/fixtures"
                ENVIRONMENT_MODIFICATION "LDAPNOINIT=set:1"
                ${ARG_TEST_PROPERTIES})
    endforeach()
endfunction()
