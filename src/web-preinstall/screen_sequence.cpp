// PreInstall::runScreens: the web-server questions in their fixed order.
#include "web-preinstall/preinstall.h"

#include <cstdlib>
#include <unistd.h>
#include <vector>

#include "web-preinstall/preinstall_defaults.h"
#include "web-preinstall/web_screens.h"

int PreInstall::runScreens() {
    std::vector<DialogInput*> steps = {&askKVUser, &askAdminUser, &askAdminLogin};
    if (installType() != std::atoi(EXPRESS_TYPE)) {
        steps.insert(steps.end(), {&askAdminPort, &askHTTPVirtualServerPort, &askDocRoot});
        if (geteuid() == 0) {
            steps.push_back(&askStartOnBoot);
        }
        if (!componentSelected("jdk")) {
            steps.insert(steps.end(), {&askJDKDir, &askJDKLibpath});
        }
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
