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

# The <name>_test.cpp files of the calling directory make one test program,
# <directory>_tests, linked with the given libraries. They are compiled a few at a
# time in one unit, so GoogleTest's headers are read once per batch rather than
# once per file; a file marked SKIP_UNITY_BUILD_INCLUSION is compiled alone.
# Each test case runs in a process of its own, so cases that touch process-wide
# state (locale, log, message table) stay apart.
# TEST_PROPERTIES are further CTest properties of every case (not ENVIRONMENT).
function(add_unit_tests)
    cmake_parse_arguments(ARG "" "" "LIBS;TEST_PROPERTIES" ${ARGN})
    file(GLOB test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
    get_filename_component(subsystem ${CMAKE_CURRENT_SOURCE_DIR} NAME)
    set(target ${subsystem}_tests)
    add_executable(${target} ${test_sources})
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
    # In a unit the files are included like headers, and GCC would warn of every
    # TEST_F whose fixture is in an anonymous namespace.
    target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-Wno-subobject-linkage>)
    target_link_libraries(${target} PRIVATE ${ARG_LIBS} test_support GTest::gtest GTest::gtest_main GTest::gmock)
    discover_unit_tests(${target} "${subsystem}." "" "LDAPNOINIT=set:1" ${ARG_TEST_PROPERTIES})
endfunction()

# Registers with CTest, named with the prefix, the cases of a test program that
# the GoogleTest filter selects (every case when it is empty), with the fixtures
# directory, the environment change and further CTest properties.
function(discover_unit_tests target prefix filter environment_change)
    set(filter_arguments)
    if(filter)
        set(filter_arguments TEST_FILTER "${filter}")
    endif()
    gtest_discover_tests(${target}
        DISCOVERY_MODE PRE_TEST
        TEST_PREFIX "${prefix}"
        NO_PRETTY_VALUES
        ${filter_arguments}
        # One variable per property: a list here would be split into arguments.
        PROPERTIES
            ENVIRONMENT "FIXTURES_DIR=${CMAKE_SOURCE_DIR}/tests/fixtures"
            ENVIRONMENT_MODIFICATION "${environment_change}"
            ${ARGN})
endfunction()
