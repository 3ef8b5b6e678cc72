# The installer's side of extraction and the installed-file records: file logs,
# skip of unchanged files, backup, restore and removal.
add_library(installcore_files STATIC
    ${CMAKE_CURRENT_LIST_DIR}/component_file_place.cpp
    ${CMAKE_CURRENT_LIST_DIR}/component_records_trust.cpp
    ${CMAKE_CURRENT_LIST_DIR}/extraction_hooks.cpp
    ${CMAKE_CURRENT_LIST_DIR}/extraction_messages.cpp
    ${CMAKE_CURRENT_LIST_DIR}/file_backup.cpp
    ${CMAKE_CURRENT_LIST_DIR}/file_log.cpp
    ${CMAKE_CURRENT_LIST_DIR}/file_removal.cpp
    ${CMAKE_CURRENT_LIST_DIR}/file_removal_workers.cpp
    ${CMAKE_CURRENT_LIST_DIR}/installed_tree.cpp
    ${CMAKE_CURRENT_LIST_DIR}/product_install.cpp
    ${CMAKE_CURRENT_LIST_DIR}/product_untar.cpp
    ${CMAKE_CURRENT_LIST_DIR}/program_spawn.cpp
    ${CMAKE_CURRENT_LIST_DIR}/safe_directories.cpp
    ${CMAKE_CURRENT_LIST_DIR}/server_root_lock.cpp
    ${CMAKE_CURRENT_LIST_DIR}/trusted_connection_files.cpp
    ${CMAKE_CURRENT_LIST_DIR}/trusted_files.cpp
)
target_link_libraries(installcore_files PUBLIC installcore_model unzip_extractor foundation)
