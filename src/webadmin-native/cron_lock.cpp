#include "webadmin-native/cron_lock.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/file.h>

#include "webcore/cron_conf.h"

namespace {

std::mutex processLock;

}  // namespace

bool CronLock::acquire() {
    threads_ = std::unique_lock<std::mutex>(processLock);
    const char* configuration = https_cron_conf_path();
    if (!configuration) {
        return true;
    }
    std::string path = std::string(configuration) + ".lock";
    file_.reset(open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
    int result = -1;
    while (file_.valid() && (result = flock(file_.get(), LOCK_EX)) != 0 && errno == EINTR) {
    }
    if (result != 0) {
        release();
        return false;
    }
    return true;
}

void CronLock::release() {
    file_.reset();
    if (threads_.owns_lock()) {
        threads_.unlock();
    }
}
