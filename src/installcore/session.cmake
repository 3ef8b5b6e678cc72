# The wizard, the setup session and the screens that setup and uninstall share.
add_library(installcore_session STATIC
    ${CMAKE_CURRENT_LIST_DIR}/message_fill.cpp
    ${CMAKE_CURRENT_LIST_DIR}/wizard.cpp
    ${CMAKE_CURRENT_LIST_DIR}/private_directory.cpp
    ${CMAKE_CURRENT_LIST_DIR}/run_interrupts.cpp
    ${CMAKE_CURRENT_LIST_DIR}/setup_session.cpp
    ${CMAKE_CURRENT_LIST_DIR}/server_root_path.cpp
    ${CMAKE_CURRENT_LIST_DIR}/setup_session_checks.cpp
    ${CMAKE_CURRENT_LIST_DIR}/screen_answers.cpp
    ${CMAKE_CURRENT_LIST_DIR}/selection_screen.cpp
    ${CMAKE_CURRENT_LIST_DIR}/directory_screens.cpp
    ${CMAKE_CURRENT_LIST_DIR}/directory_screen_checks.cpp
    ${CMAKE_CURRENT_LIST_DIR}/welcome_screen.cpp
)
target_link_libraries(installcore_session PUBLIC installcore_model installcore_files dialogs directory foundation)
