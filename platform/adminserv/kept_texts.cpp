#include "kept_texts.h"

#include <deque>
#include <mutex>

namespace adminserv {

char* keepForProcess(const std::string& text) {
    static std::mutex keptMutex;
    static std::deque<std::string> kept;  // a deque never moves what it holds
    std::lock_guard<std::mutex> lock(keptMutex);
    kept.push_back(text);
    return &kept.back()[0];
}

}  // namespace adminserv
