/*
 * Builds a component's source path: "/pkg" with SourcePath "slapd" gives "/pkg/slapd", and without
 * one stays "/pkg".
 */
#include "installcore/component_source_path.h"

#include "installcore/product.h"

std::string componentSourcePath(const Product& product, const char* packageDirectory) {
    std::string path = packageDirectory ? packageDirectory : "";
    if (const char* sub = product.get("SourcePath"); sub != nullptr && *sub != '\0') {
        path.append("/").append(sub);
    }
    return path;
}
