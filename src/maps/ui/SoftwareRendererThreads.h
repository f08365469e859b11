#pragma once

/// Called before the application object exists: without a graphics card, the 3D map is
/// drawn by Mesa's software renderer (llvmpipe), which starts its rasteriser and compute
/// threads, one of each for every processor core, with the first OpenGL context and keeps them for as
/// long as the program is connected to the X server, long after the 3D look is left. The
/// program asks it to draw in the thread that renders (LP_NUM_THREADS=0) unless the user has
/// chosen a number himself; a graphics card's driver does not read it.
void LimitSoftwareRendererThreads();
