#include "vga/PngImage.h"

#include <png.h>

#include <csetjmp>
#include <new>

namespace kelmar {

namespace {

static_assert(kPngMostRows == PNG_USER_HEIGHT_MAX, "the limit is libpng's own");

// Frees what libpng made, however EncodeInto is left: by a return, by
// libpng's long jump to it, or by an exception from the caller's rows.
struct WriteStruct {
  png_structp png = nullptr;
  png_infop info = nullptr;
  WriteStruct(const WriteStruct&) = delete;
  WriteStruct& operator=(const WriteStruct&) = delete;
  WriteStruct() = default;
  ~WriteStruct() { png_destroy_write_struct(&png, &info); }
};

// No exception may pass through libpng, which is C: a full memory is
// reported to it as its own error.
void Append(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::string*>(png_get_io_ptr(png));
  bool appended = true;
  try {
    out->append(reinterpret_cast<const char*>(data), length);
  } catch (const std::bad_alloc&) {
    appended = false;
  }
  if (!appended) png_error(png, "out of memory for the picture");
}

// libpng reports a failure by a long jump back here: everything with a
// destructor is made before the setjmp, and the loop holds a bare pointer.
bool EncodeInto(std::string& out, int width, int height, const std::function<const std::uint8_t*(int)>& row) {
  WriteStruct write;
  write.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (write.png == nullptr) return false;
  write.info = png_create_info_struct(write.png);
  if (write.info == nullptr) return false;
  if (setjmp(png_jmpbuf(write.png))) return false;
  png_set_write_fn(write.png, &out, Append, nullptr);
  png_set_IHDR(write.png, write.info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(write.png, write.info);
  for (int y = 0; y < height; ++y) png_write_row(write.png, row(y));
  png_write_end(write.png, write.info);
  return true;
}

}  // namespace

std::optional<std::string> EncodePngRows(int width, int height,
                                         const std::function<const std::uint8_t*(int)>& row) {
  if (width <= 0 || height <= 0 || width > PNG_USER_WIDTH_MAX || height > kPngMostRows) return std::nullopt;
  std::string out;
  if (!EncodeInto(out, width, height, row)) return std::nullopt;
  return out;
}

std::optional<std::string> EncodePng(const std::uint8_t* rgb, int width, int height) {
  const std::size_t stride = static_cast<std::size_t>(width) * 3;
  return EncodePngRows(width, height, [&](int y) { return rgb + static_cast<std::size_t>(y) * stride; });
}

}  // namespace kelmar
