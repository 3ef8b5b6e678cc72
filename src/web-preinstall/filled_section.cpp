/*
 * Loads a whole record, picks one section by name and hands back a copy the caller owns, treating
 * an absent and an empty section alike.
 */
#include "web-preinstall/filled_section.h"

std::unique_ptr<InstallInfo> readFilledSection(const char* path, const char* name) {
    InstallInfo document;
    document.setMode(1);
    document.load(path);
    if (document.isEmpty() || document.sectionCount() < 1) {
        return nullptr;
    }
    std::unique_ptr<InstallInfo> view(document.section(name));
    if (!view || view->isEmpty()) {
        return nullptr;
    }
    // A copy: the view dies with its document.
    return std::make_unique<InstallInfo>(*view);
}
