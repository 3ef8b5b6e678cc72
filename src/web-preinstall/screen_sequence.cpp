// PreInstall::runScreens: the web-server questions in their fixed order.
#include "web-preinstall/preinstall.h"

#include <cstdlib>
#include <unistd.h>
#include <vector>

#include "web-preinstall/preinstall_defaults.h"
#include "web-preinstall/web_screens.h"

// Walks the screens by index: a result of 0 shows the same screen again, 1 goes back, 2 goes on,
// and any other ends the run with -1. Going back from the first screen shows it again.
int PreInstall::runScreens() {
    bool express = installType() == std::atoi(EXPRESS_TYPE);
    std::vector<DialogInput*> steps = initWebServerScreens(express, geteuid() == 0);
    // The JDK questions follow the others only when the jdk component is not selected, which
    // relies on the flags init has marked.
    if (!express && !componentSelected("jdk")) {
        std::vector<DialogInput*> jdk = initJdkScreens();
        steps.insert(steps.end(), jdk.begin(), jdk.end());
    }
    size_t current = 0;
    while (current < steps.size()) {
        steps[current]->setAsNext(this);
        switch (steps[current]->execute()) {
        case 0:
            break;
        case 1:
            current = current > 0 ? current - 1 : 0;
            break;
        case 2:
            ++current;
            break;
        default:
            return -1;
        }
    }
    return 0;
}
