// Decodes pictures (PNG, GIF, BMP, ... whatever WIC reads) into the skin's
// 8-bit RGBA layout with straight alpha. Pictures without alpha, with a
// palette, grey levels or 16 bits a channel all come out as 8-bit RGBA, alpha
// 255 where the file had none. COM must be initialised on the calling thread.
#pragma once

#include <windows.h>

#include <cstddef>

#include "core/picture.h"

namespace zandor::win {

// The first frame of the picture held in the bytes. Throws a Win32Error that
// names the failing step when the bytes are not a picture WIC can read.
Picture DecodePicture(const void* bytes, std::size_t size);

// The picture in the module's RCDATA resource of that name.
Picture LoadPictureResource(HMODULE module, const char* name);

}  // namespace zandor::win
