# The setup program: its screens, its driver and a small main over the setup library.
add_library(setup_program STATIC
    ${CMAKE_CURRENT_LIST_DIR}/setup_command_line.cpp
    ${CMAKE_CURRENT_LIST_DIR}/setup_driver_start.cpp
    ${CMAKE_CURRENT_LIST_DIR}/setup_driver_validation.cpp
    ${CMAKE_CURRENT_LIST_DIR}/setup_driver_install.cpp
    ${CMAKE_CURRENT_LIST_DIR}/setup_signals.cpp
    ${CMAKE_CURRENT_LIST_DIR}/setup_screens.cpp
    ${CMAKE_CURRENT_LIST_DIR}/setup_screens_start.cpp
    ${CMAKE_CURRENT_LIST_DIR}/setup_screens_selection.cpp
    ${CMAKE_CURRENT_LIST_DIR}/setup_screens_server_user.cpp
)
target_link_libraries(setup_program PUBLIC setup_core)

add_executable(setup ${CMAKE_CURRENT_LIST_DIR}/setup_main.cpp)
target_link_libraries(setup PRIVATE setup_program)
