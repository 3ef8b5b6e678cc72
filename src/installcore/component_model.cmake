# The component model: Products over their .inf data, lists, selection and ordering.
add_library(installcore_model STATIC
    ${CMAKE_CURRENT_LIST_DIR}/file_names.cpp
    ${CMAKE_CURRENT_LIST_DIR}/installed_file_probe.cpp
    ${CMAKE_CURRENT_LIST_DIR}/package_keys.cpp
    ${CMAKE_CURRENT_LIST_DIR}/product.cpp
    ${CMAKE_CURRENT_LIST_DIR}/product_loader.cpp
    ${CMAKE_CURRENT_LIST_DIR}/product_selection.cpp
    ${CMAKE_CURRENT_LIST_DIR}/product_comparison.cpp
    ${CMAKE_CURRENT_LIST_DIR}/version_list.cpp
    ${CMAKE_CURRENT_LIST_DIR}/numbered_files.cpp
    ${CMAKE_CURRENT_LIST_DIR}/product_list.cpp
    ${CMAKE_CURRENT_LIST_DIR}/product_list_selection.cpp
    ${CMAKE_CURRENT_LIST_DIR}/product_list_dependencies.cpp
    ${CMAKE_CURRENT_LIST_DIR}/component_order.cpp
)
target_link_libraries(installcore_model PUBLIC foundation)
