#include "SoftwareRendererThreads.h"

#include <cstdlib>

void LimitSoftwareRendererThreads() {
    // Drawn in the main thread a frame of the 3D map takes 5 to 15 ms, with eight helper
    // threads 4 to 11 ms (the map_3d_look bench): far inside the 200 ms between redraws and
    // the 40 ms steps of the camera's swing, and the threads would stay for the rest of the
    // session. Set before any thread exists, so that no one reads the environment meanwhile;
    // a value the user set stays (the last argument). Programs opened from here (the manual,
    // a link) inherit it: only a software renderer in them reads it.
    (void)::setenv("LP_NUM_THREADS", "0", 0);
}
