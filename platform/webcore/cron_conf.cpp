#include "webcore/cron_conf.h"

#include "webcore/text_file.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <map>

namespace {

/// Far above the jobs of every collection of a server; a larger file is not read.
constexpr size_t CRON_CONF_LIMIT = size_t(4) << 20;

/// A loaded job: the node the list shows, with what finds and unlinks it at once.
struct Job {
    https_cron_conf_list node;  ///< first: the list's nodes are the jobs' own
    Job* previous;
    Job* nextOfName;  ///< the next job of the same name, in file order
};

/// The first and the last job of one name.
struct NameRun {
    Job* first;
    Job* last;
};

https_cron_conf_list* loaded = nullptr;
Job* lastJob = nullptr;
/// Every loaded name, viewed in its first job's node. Ordered, not hashed: names
/// that another user wrote to collide cost no more than others.
std::map<std::string_view, NameRun> jobsByName;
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

void freeJob(Job* job) {
    free(job->node.name);
    freeObject(job->node.obj);
    free(job);
}

Job* jobOf(https_cron_conf_list* node) {
    return reinterpret_cast<Job*>(node);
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

/// Appends a job, keeping file order, and takes the record; false when memory ran out.
bool append(const char* name, https_cron_conf_obj* record) {
    auto* job = static_cast<Job*>(calloc(1, sizeof(Job)));
    if (!job || !(job->node.name = strdup(name))) {
        free(job);
        freeObject(record);
        return false;
    }
    job->node.obj = record;
    try {
        auto [entry, isNew] = jobsByName.try_emplace(job->node.name, NameRun{job, job});
        if (!isNew) {
            entry->second.last->nextOfName = job;
            entry->second.last = job;
        }
    } catch (const std::bad_alloc&) {
        freeJob(job);
        return false;
    }
    job->previous = lastJob;
    (lastJob ? lastJob->node.next : loaded) = &job->node;
    lastJob = job;
    return true;
}

/// Unlinks and frees the first job of the name.
void removeFirst(std::map<std::string_view, NameRun>::iterator entry) {
    Job* gone = entry->second.first;
    if (Job* next = gone->nextOfName) {
        // The key views the name of the job that goes: it views the next one's now.
        auto run = jobsByName.extract(entry);
        run.key() = next->node.name;
        run.mapped().first = next;
        jobsByName.insert(std::move(run));
    } else {
        jobsByName.erase(entry);
    }
    Job* after = jobOf(gone->node.next);
    (gone->previous ? gone->previous->node.next : loaded) = gone->node.next;
    (after ? after->previous : lastJob) = gone->previous;
    freeJob(gone);
}

bool parse(const std::string& text) {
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
            if (!current || !append(value.c_str(), current)) {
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
        errno = EINVAL;
        return -1;
    }
    // A C library reports running out of memory; it throws nothing.
    int error = ENOMEM;
    try {
        std::string text;
        webcore::ReadResult result = webcore::readTextFile(path, CRON_CONF_LIMIT, text, &loadedFile);
        if (result == webcore::ReadResult::Failed) {
            error = errno;
        } else if (parse(text)) {
            isLoaded = true;
            return 0;
        }
    } catch (const std::bad_alloc&) {
    }
    https_cron_conf_free();
    errno = error;
    return -1;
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
    auto entry = jobsByName.find(std::string_view(name));
    if (entry != jobsByName.end()) {
        if (record) {
            freeObject(entry->second.first->node.obj);
            entry->second.first->node.obj = record;
        } else {
            removeFirst(entry);
        }
        return 0;
    }
    if (!record) {
        return 0;
    }
    return append(name, record) ? 0 : -1;
}

int https_cron_conf_write(void) {
    const char* path = https_cron_conf_path();
    if (!path || !isLoaded) {
        return -1;
    }
    try {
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
    } catch (const std::bad_alloc&) {
        errno = ENOMEM;
        return -1;
    }
}

void https_cron_conf_free(void) {
    isLoaded = false;
    loadedFile = webcore::FoundFile();
    jobsByName.clear();
    while (loaded) {
        https_cron_conf_list* next = loaded->next;
        freeJob(jobOf(loaded));
        loaded = next;
    }
    lastJob = nullptr;
}

}  // extern "C"
