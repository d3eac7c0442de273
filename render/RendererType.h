#pragma once

namespace quenlark::lumatrope {

// Bitmap is the code of a CPU renderer that is not built; only OpenGL exists.
enum class RendererType : int { Bitmap = 0, OpenGL = 1 };

} // namespace quenlark::lumatrope
