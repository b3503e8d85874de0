// CRC-32 of ISO 3309 / ITU-T V.42 as the file layer uses it: the reflected table step of the
// huge-buffer services (shell/huge.h), without initial or final inversion; the resource table
// and the text form start from 0xFFFFFFFF and keep the result as it is. The usual CRC-32 is
// ~UtilCrc32(buffer, count, 0xFFFFFFFF).
#pragma once

#include "shell/huge.h"
