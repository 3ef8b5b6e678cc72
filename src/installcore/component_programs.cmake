# The component programs: their command lines, runs without a shell, and the
# configuration-directory updates after a post-install program.
add_library(installcore_programs STATIC
    ${CMAKE_CURRENT_LIST_DIR}/component_directory_updates.cpp
    ${CMAKE_CURRENT_LIST_DIR}/component_program_answers.cpp
    ${CMAKE_CURRENT_LIST_DIR}/component_program_flags.cpp
    ${CMAKE_CURRENT_LIST_DIR}/component_program_runner.cpp
    ${CMAKE_CURRENT_LIST_DIR}/component_programs.cpp
    ${CMAKE_CURRENT_LIST_DIR}/component_source_path.cpp
)
target_link_libraries(installcore_programs PUBLIC installcore_files installcore_model directory foundation)
