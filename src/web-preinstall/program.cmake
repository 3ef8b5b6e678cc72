# The pre-install program of the web server component: its driver, screens and
# checks (a library, so the tests reach them), and the program itself.
add_library(web_preinstall_program STATIC
    ${CMAKE_CURRENT_LIST_DIR}/answers_writer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/filled_section.cpp
    ${CMAKE_CURRENT_LIST_DIR}/hidden_screens.cpp
    ${CMAKE_CURRENT_LIST_DIR}/port_check.cpp
    ${CMAKE_CURRENT_LIST_DIR}/preinstall.cpp
    ${CMAKE_CURRENT_LIST_DIR}/preinstall_defaults.cpp
    ${CMAKE_CURRENT_LIST_DIR}/preinstall_init.cpp
    ${CMAKE_CURRENT_LIST_DIR}/screen_sequence.cpp
    ${CMAKE_CURRENT_LIST_DIR}/screen_support.cpp
    ${CMAKE_CURRENT_LIST_DIR}/server_root_refusal.cpp
    ${CMAKE_CURRENT_LIST_DIR}/silent_answers.cpp
    ${CMAKE_CURRENT_LIST_DIR}/web_screens.cpp
)
target_include_directories(web_preinstall_program PUBLIC ${PROJECT_SOURCE_DIR}/src)
# installcore_model only for the installer's file names.
target_link_libraries(web_preinstall_program PUBLIC install_file_utils dialogs directory installcore_model foundation)

add_executable(web-preinstall ${CMAKE_CURRENT_LIST_DIR}/preinstall_main.cpp)
target_link_libraries(web-preinstall PRIVATE web_preinstall_program)
