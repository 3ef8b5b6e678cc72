#include "webcore/cron_conf.h"

#include "webcore/text_file.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

/// Far above the jobs of every collection of a server; a larger file is not read.
constexpr size_t CRON_CONF_LIMIT = size_t(4) << 20;

https_cron_conf_list* loaded = nullptr;
/// Whether a read succeeded since the last free: only then may a write replace the file.
bool isLoaded = false;
/// The file as the read found it: the write replaces it there, keeping its ownership.
webcore::FoundFile loadedFile;

char* copyText(const char* text) {
    return strdup(text ? text : "");
}

void freeObject(https_cron_conf_obj* record) {
    if (!record) {
        return;
    }
    free(record->name);
    free(record->command);
    free(record->dir);
    free(record->user);
    free(record->start_time);
    free(record->days);
    free(record);
}

void freeNode(https_cron_conf_list* node) {
    free(node->name);
    freeObject(node->obj);
    free(node);
}

std::string escape(const char* value) {
    std::string out;
    for (const char* c = value; *c; ++c) {
        if (*c == '\\') {
            out += "\\\\";
        } else if (*c == '\n') {
            out += "\\n";
        } else {
            out += *c;
        }
    }
    return out;
}

std::string unescape(const std::string& value) {
    std::string out;
    for (size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\\' && i + 1 < value.size()) {
            ++i;
            out += value[i] == 'n' ? '\n' : value[i];
        } else {
            out += value[i];
        }
    }
    return out;
}

/// The record's field called key, or NULL for an unknown key.
char** fieldOf(https_cron_conf_obj* record, const std::string& key) {
    if (key == "Command") return &record->command;
    if (key == "Directory") return &record->dir;
    if (key == "User") return &record->user;
    if (key == "Time") return &record->start_time;
    if (key == "Days") return &record->days;
    return nullptr;
}

/// Appends a node, keeping file order; tail points at the last next link.
bool append(https_cron_conf_list**& tail, const char* name, https_cron_conf_obj* record) {
    auto* node = static_cast<https_cron_conf_list*>(calloc(1, sizeof(https_cron_conf_list)));
    if (!node || !(node->name = strdup(name))) {
        free(node);
        freeObject(record);
        return false;
    }
    node->obj = record;
    *tail = node;
    tail = &node->next;
    return true;
}

bool parse(const std::string& text) {
    https_cron_conf_list** tail = &loaded;
    https_cron_conf_obj* current = nullptr;
    for (const std::string& line : webcore::splitLines(text)) {
        size_t colon = line.find(": ");
        if (colon == std::string::npos) {
            continue;
        }
        std::string key = line.substr(0, colon);
        std::string value = unescape(line.substr(colon + 2));
        if (key == "Job") {
            current = https_cron_conf_create_obj(value.c_str(), "", nullptr, "", "", "");
            if (!current || !append(tail, value.c_str(), current)) {
                return false;
            }
        } else if (char** field = current ? fieldOf(current, key) : nullptr) {
            free(*field);
            if (!(*field = strdup(value.c_str()))) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace

extern "C" {

const char* https_cron_conf_path(void) {
    const char* path = getenv("WEBCORE_CRON_CONF");
    return path && *path ? path : nullptr;
}

int https_cron_conf_read(void) {
    https_cron_conf_free();
    const char* path = https_cron_conf_path();
    if (!path) {
        return -1;
    }
    std::string text;
    webcore::ReadResult result = webcore::readTextFile(path, CRON_CONF_LIMIT, text, &loadedFile);
    if (result == webcore::ReadResult::Failed) {
        return -1;
    }
    if (!parse(text)) {
        https_cron_conf_free();
        return -1;
    }
    isLoaded = true;
    return 0;
}

https_cron_conf_list* https_cron_conf_get_list(void) {
    return loaded;
}

https_cron_conf_obj* https_cron_conf_create_obj(const char* name, const char* command, const char* dir,
                                                const char* user, const char* time, const char* days) {
    auto* record = static_cast<https_cron_conf_obj*>(calloc(1, sizeof(https_cron_conf_obj)));
    if (!record) {
        return nullptr;
    }
    record->name = copyText(name);
    record->command = copyText(command);
    record->dir = dir ? strdup(dir) : nullptr;
    record->user = copyText(user);
    record->start_time = copyText(time);
    record->days = copyText(days);
    if (!record->name || !record->command || (dir && !record->dir) || !record->user || !record->start_time ||
        !record->days) {
        freeObject(record);
        return nullptr;
    }
    return record;
}

int https_cron_conf_set(const char* name, https_cron_conf_obj* record) {
    if (!name) {
        freeObject(record);
        return -1;
    }
    https_cron_conf_list** link = &loaded;
    while (*link && strcmp((*link)->name, name) != 0) {
        link = &(*link)->next;
    }
    if (*link) {
        if (record) {
            freeObject((*link)->obj);
            (*link)->obj = record;
        } else {
            https_cron_conf_list* gone = *link;
            *link = gone->next;
            freeNode(gone);
        }
        return 0;
    }
    if (!record) {
        return 0;
    }
    return append(link, name, record) ? 0 : -1;
}

int https_cron_conf_write(void) {
    const char* path = https_cron_conf_path();
    if (!path || !isLoaded) {
        return -1;
    }
    std::string text;
    for (const https_cron_conf_list* node = loaded; node; node = node->next) {
        const https_cron_conf_obj* record = node->obj;
        if (!text.empty()) {
            text += "\n";
        }
        text += "Job: " + escape(node->name) + "\n";
        text += "Command: " + escape(record->command) + "\n";
        if (record->dir) {
            text += "Directory: " + escape(record->dir) + "\n";
        }
        text += "User: " + escape(record->user) + "\n";
        text += "Time: " + escape(record->start_time) + "\n";
        text += "Days: " + escape(record->days) + "\n";
    }
    return webcore::replaceTextFile(loadedFile, text) ? 0 : -1;
}

void https_cron_conf_free(void) {
    isLoaded = false;
    loadedFile = webcore::FoundFile();
    while (loaded) {
        https_cron_conf_list* next = loaded->next;
        freeNode(loaded);
        loaded = next;
    }
}

}  // extern "C"
