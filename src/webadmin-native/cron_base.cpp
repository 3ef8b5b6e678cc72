// CronBase's settings, error message and the pieces of a job: names, times, days.
#include "webadmin-native/cron_base.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/library_memory.h"

namespace {

// The trailing blanks separate the names when formatDays joins them. All seven give 6 * 4 + 3 = 27
// characters, which fits CRON_DAYS_SIZE with the terminator.
const char* const DAY_NAMES[] = {"Sun ", "Mon ", "Tue ", "Wed ", "Thu ", "Fri ", "Sat"};

}  // namespace

CronBase::CronBase() : collection_(nullptr), taskType_(nullptr), errMsg_(nullptr) {}

CronBase::~CronBase() {
    freeString(errMsg_);
}

void CronBase::init(const char* collection, const char* taskType) {
    collection_ = collection;
    taskType_ = taskType;
}

void CronBase::setRoot(const char* text) {
    root_ = text ? text : "";
}

void CronBase::setInstance(const char* text) {
    instance_ = text ? text : "";
}

void CronBase::setVs(const char* text) {
    vs_ = text ? text : "";
}

void CronBase::setCronErrMsg(const char* text) {
    // The old message is freed before the new one is copied, so text must not be the pointer that
    // getCronErrMsg returned.
    freeString(errMsg_);
    errMsg_ = copyString(text);
}

const char* CronBase::getCronErrMsg() const {
    return errMsg_;
}

int CronBase::refuse(int code, const std::string& message) {
    setCronErrMsg(message.c_str());
    return code;
}

int CronBase::verifyTime(const char* time) {
    // The length comes first because the later tests index five characters. "9:30" gives -1,
    // "24:00" gives -4 and "12:60" gives -5.
    if (!time || strlen(time) != 5) {
        return -1;
    }
    if (time[2] != ':') {
        return -2;
    }
    for (int i : {0, 1, 3, 4}) {
        if (!isdigit(static_cast<unsigned char>(time[i]))) {
            return -3;
        }
    }
    if ((time[0] - '0') * 10 + (time[1] - '0') > 23) {
        return -4;
    }
    if ((time[3] - '0') * 10 + (time[4] - '0') > 59) {
        return -5;
    }
    return 0;
}

char* CronBase::trim(char* text) {
    if (!text) {
        return nullptr;
    }
    // A text of blanks only becomes empty here, and the second loop then stops at the terminator.
    // The result may point inside the buffer, so it must not be freed in its place.
    size_t end = strlen(text);
    while (end > 0 && isspace(static_cast<unsigned char>(text[end - 1]))) {
        text[--end] = '\0';
    }
    while (isspace(static_cast<unsigned char>(*text))) {
        ++text;
    }
    return text;
}

void CronBase::getObjectName(const char* collection, const char* taskType, char* out) {
    snprintf(out, CRON_NAME_SIZE, "%s%s", collection ? collection : "", taskType ? taskType : "");
}

void CronBase::formatDays(int days, char* out) {
    // strcat appends, so out must start empty. Mask 10 (bits 1 and 3) gives "Mon Wed ", and mask 0
    // leaves it empty.
    out[0] = '\0';
    for (int day = 0; day < 7; ++day) {
        if (days & (1 << day)) {
            strcat(out, DAY_NAMES[day]);
        }
    }
}

const char* CronBase::getTaskType(const char* jobName) {
    if (!jobName || !*jobName) {
        return nullptr;
    }
    // In "docsUpdate_3" the "e" before the underscore moves the position back 6 characters, giving
    // "Update_3".
    const char* underscore = strrchr(jobName, '_');
    const char* position = underscore ? underscore : jobName + strlen(jobName);
    // Only the letter before the number counts: "x" ends "Reindex", "e" ends
    // "Update". A shorter name gives all of it, never a pointer before its start.
    size_t back = 0;
    if (position > jobName) {
        back = position[-1] == 'x' ? strlen("Reindex") : position[-1] == 'e' ? strlen("Update") : 0;
    }
    return position - std::min(back, static_cast<size_t>(position - jobName));
}
