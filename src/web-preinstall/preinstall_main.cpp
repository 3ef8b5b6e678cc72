// web-preinstall: the web server component's pre-install program, started by setup.
#include "web-preinstall/preinstall.h"

int main(int argc, char** argv) {
    PreInstall preInstall(argc, argv);
    int result = preInstall.init();
    if (result == 0) {
        result = preInstall.start();
    }
    return result;
}
