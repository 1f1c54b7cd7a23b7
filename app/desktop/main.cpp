#include "app/desktop/desktop_app.h"
#include "app/platform/x_display.h"

int main(int argc, char** argv) {
    tv::platform::init_x_threads();
    return tv::run(argc, argv);
}
