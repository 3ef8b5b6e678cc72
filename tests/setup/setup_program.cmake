# The fixture package as a command, and the runs of the built setup program.
add_executable(make_fixture_package ${CMAKE_CURRENT_LIST_DIR}/make_fixture_package.cpp)
target_link_libraries(make_fixture_package PRIVATE setup_fixture_package)

add_subdirectory(${CMAKE_CURRENT_LIST_DIR}/setup_program)
