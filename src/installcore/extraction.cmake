# The ZIP extractor: unzipMain over libzip, with the explode decoder for imploded members.
find_package(PkgConfig REQUIRED)
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
find_package(ZLIB REQUIRED)
find_package(Threads REQUIRED)

add_library(unzip_extractor STATIC
    ${CMAKE_CURRENT_LIST_DIR}/explode.cpp
    ${CMAKE_CURRENT_LIST_DIR}/unzip_archive.cpp
    ${CMAKE_CURRENT_LIST_DIR}/unzip_arguments.cpp
    ${CMAKE_CURRENT_LIST_DIR}/unzip_compressed_data.cpp
    ${CMAKE_CURRENT_LIST_DIR}/unzip_entry_flags.cpp
    ${CMAKE_CURRENT_LIST_DIR}/unzip_extractor.cpp
    ${CMAKE_CURRENT_LIST_DIR}/unzip_hook_fields.cpp
    ${CMAKE_CURRENT_LIST_DIR}/unzip_main.cpp
    ${CMAKE_CURRENT_LIST_DIR}/unzip_member_inflation.cpp
    ${CMAKE_CURRENT_LIST_DIR}/unzip_member_name.cpp
    ${CMAKE_CURRENT_LIST_DIR}/unzip_member_output.cpp
    ${CMAKE_CURRENT_LIST_DIR}/unzip_report.cpp
    ${CMAKE_CURRENT_LIST_DIR}/unzip_signal_hooks.cpp
    ${CMAKE_CURRENT_LIST_DIR}/unzip_target_tree.cpp
    ${CMAKE_CURRENT_LIST_DIR}/worker_pool.cpp
)
target_include_directories(unzip_extractor PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(unzip_extractor PUBLIC PkgConfig::LIBZIP ZLIB::ZLIB Threads::Threads)
