// Reads arbitrary stored command lines back, and checks that every pattern
// accepted into a command line reads back unchanged.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "webadmin-native/cron_base.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    text = text.c_str();  // up to the first NUL, as a C text
    CronBase cron;
    char pattern[CRON_COMMAND_SIZE];
    char encoding[CRON_COMMAND_SIZE];
    int recursive = 0;
    cron.parseCommand(text.c_str(), pattern, encoding, recursive);

    cron.setRoot("/srv/root");
    cron.setInstance("web1");
    cron.setVs("vs1");
    char command[CRON_COMMAND_SIZE];
    if (cron.getCommandString("docs", "Update_1", text.c_str(), "UTF-8", 1, command) == 0) {
        cron.parseCommand(command, pattern, encoding, recursive);
        if (text != pattern || strcmp(encoding, "UTF-8") != 0 || recursive != 1) {
            abort();
        }
    }
    return 0;
}
