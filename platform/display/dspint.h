// Private entries of the display back ends: the SDL2 back end's opening, and the input path
// that logs host events before USER queues them. Only platform/display includes it.
#pragma once

#include <string>
#include <vector>

#include "platform/win/user/user.h"

const UserDisplayDriver* DspOpenSdl();  // 0 when SDL cannot show a window
void DspQueueMouse(UINT msg, int x, int y);
void DspQueueKey(int vk, BOOL down, BYTE ch);
void DspQueueDrop(int x, int y, const std::vector<std::string>& names);
